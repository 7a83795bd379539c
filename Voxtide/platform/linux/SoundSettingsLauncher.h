#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace platform {

// Starts the desktop's sound settings: the first installed of GNOME's sound panel, KDE's audio
// module, pavucontrol-qt and pavucontrol. Each is started detached, as a program and a fixed list of
// arguments, never through a shell.
//
// Threads: GUI thread.
class SoundSettingsLauncher {
public:
    struct Candidate {
        QString program;
        QStringList arguments;
    };
    struct Started {
        QString program; // the path it was started from
        qint64 processId = 0;
    };

    // In the order they are tried.
    static const std::vector<Candidate>& candidates();

    // Looks for the programs in searchFolders, or along PATH when that is empty.
    explicit SoundSettingsLauncher(QStringList searchFolders = {});

    // The program started, or none when no candidate is installed or none could be started.
    std::optional<Started> open() const;

private:
    QStringList searchFolders_;
};

} // namespace platform
