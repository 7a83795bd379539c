/*
 * Tries a fixed list of settings programs in order and starts the first one that is both found and
 * launched.
 */
#include "Voxtide/platform/linux/SoundSettingsLauncher.h"

#include <QProcess>
#include <QStandardPaths>

namespace platform {

// Built once on first call and shared; the order sets priority, GNOME's panel first, then KDE's
// module, then the pavucontrol tools with no arguments.
const std::vector<SoundSettingsLauncher::Candidate>& SoundSettingsLauncher::candidates()
{
    // KDE's module: systemsettings comes with every Plasma desktop; kcmshell6 (Debian's
    // libkf6kcmutils-bin) and kcmshell5 show the module alone where they are installed.
    static const std::vector<Candidate> list {
        {QStringLiteral("gnome-control-center"), {QStringLiteral("sound")}},
        {QStringLiteral("systemsettings"), {QStringLiteral("kcm_pulseaudio")}},
        {QStringLiteral("kcmshell6"), {QStringLiteral("kcm_pulseaudio")}},
        {QStringLiteral("kcmshell5"), {QStringLiteral("kcm_pulseaudio")}},
        {QStringLiteral("pavucontrol-qt"), {}},
        {QStringLiteral("pavucontrol"), {}},
    };
    return list;
}

SoundSettingsLauncher::SoundSettingsLauncher(QStringList searchFolders)
    : searchFolders_(std::move(searchFolders))
{
}

std::optional<SoundSettingsLauncher::Started> SoundSettingsLauncher::open() const
{
    for (const Candidate& candidate : candidates()) {
        // An empty searchFolders_ makes findExecutable search PATH; a program not found is
        // skipped.
        const QString path = QStandardPaths::findExecutable(candidate.program, searchFolders_);
        if (path.isEmpty())
            continue;
        qint64 processId = 0;
        // A program found but failing to start does not end the search: the next candidate is
        // tried.
        if (QProcess::startDetached(path, candidate.arguments, QString(), &processId))
            return Started {path, processId};
    }
    return std::nullopt;
}

} // namespace platform
