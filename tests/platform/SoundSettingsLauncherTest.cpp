// The desktop's sound settings, started in the test's session: the real pavucontrol, and stand-in
// programs for the desktops whose settings the build root does not hold.
#include "Voxtide/platform/linux/DesktopUrlOpener.h"
#include "Voxtide/platform/linux/LinuxPlatform.h"
#include "Voxtide/platform/linux/SoundSettingsLauncher.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SessionTools.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <csignal>
#include <optional>
#include <gtest/gtest.h>
#include <signal.h>

using platform::SoundSettingsLauncher;
using testsupport::runEventLoopUntil;

namespace {

// A folder of stand-in programs: each writes a line (by default its name and arguments) to a
// record file and ends.
struct StandIns {
    // Removed with its contents when the StandIns ends, so each case starts from an empty folder.
    QTemporaryDir folder;
    QString record = folder.filePath("record");

    void add(const QString& name, bool executable = true, const QByteArray& line = "$(basename \"$0\") $*") const
    {
        QFile program(folder.filePath(name));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        // The record path is single-quoted in the script, so spaces in the temporary folder's path
        // do not split it.
        program.write("#!/bin/sh\necho \"" + line + "\" >> '" + record.toUtf8() + "'\n");
        program.close();
        // Without ExeOwner the file exists but cannot be run, which is the case a launcher has to
        // pass over.
        program.setPermissions(executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner : QFile::ReadOwner | QFile::WriteOwner);
    }
    // What the started stand-in wrote, once it has.
    QString recorded() const
    {
        QString text;
        runEventLoopUntil([&] {
            QFile file(record);
            // The assignment inside the condition keeps the text that was read, and stops the wait
            // only once it is non-blank.
            return file.open(QIODevice::ReadOnly) && !(text = QString::fromUtf8(file.readAll()).trimmed()).isEmpty();
        });
        return text;
    }
};

} // namespace

TEST(SoundSettingsLauncher, StartsTheFirstInstalledWithItsArguments)
{
    // The cases rank gnome-control-center above systemsettings, systemsettings above kcmshell6,
    // kcmshell6 above kcmshell5 and pavucontrol-qt, and both of those above pavucontrol. The KDE
    // programs are started with kcm_pulseaudio and GNOME's with sound.
    const struct {
        QStringList installed;
        QStringList notExecutable;
        QString started;
    } cases[] = {
        {{"pavucontrol"}, {}, "pavucontrol"},
        {{"pavucontrol", "pavucontrol-qt"}, {}, "pavucontrol-qt"},
        {{"pavucontrol", "kcmshell5"}, {}, "kcmshell5 kcm_pulseaudio"},
        {{"kcmshell5", "kcmshell6"}, {}, "kcmshell6 kcm_pulseaudio"},
        {{"kcmshell6", "systemsettings", "pavucontrol-qt"}, {}, "systemsettings kcm_pulseaudio"},
        {{"pavucontrol", "systemsettings", "gnome-control-center"}, {}, "gnome-control-center sound"},
        {{"pavucontrol"}, {"gnome-control-center"}, "pavucontrol"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.installed.join(' ').toStdString());
        const StandIns standIns;
        for (const QString& name : c.installed)
            standIns.add(name);
        // The last case installs gnome-control-center without execute permission, and the launcher
        // must skip it for pavucontrol.
        for (const QString& name : c.notExecutable)
            standIns.add(name, false);
        const auto started = SoundSettingsLauncher({standIns.folder.path()}).open();
        ASSERT_TRUE(started.has_value());
        // program is the full path of the first word of the expected line; for example, "kcmshell6
        // kcm_pulseaudio" gives the folder path followed by kcmshell6.
        EXPECT_EQ(started->program, standIns.folder.filePath(c.started.section(' ', 0, 0)));
        EXPECT_EQ(standIns.recorded(), c.started);
    }
}

TEST(SoundSettingsLauncher, WithNoneInstalledNothingStartsAndTheMicrophoneAddressFails)
{
    const StandIns empty;
    EXPECT_EQ(SoundSettingsLauncher({empty.folder.path()}).open(), std::nullopt);
    platform::DesktopUrlOpener opener {SoundSettingsLauncher({empty.folder.path()})};
    // With no program to start, opening the microphone settings address must answer false.
    EXPECT_FALSE(opener.openURL(QUrl(platform::UrlOpener::microphoneSettingsAddress)));
}

TEST(SoundSettingsLauncher, TheMicrophoneAddressStartsTheSoundSettings)
{
    const StandIns standIns;
    standIns.add("pavucontrol");
    platform::DesktopUrlOpener opener {SoundSettingsLauncher({standIns.folder.path()})};
    // Built as the welcome flow builds it.
    EXPECT_TRUE(opener.openURL(QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?") + "Privacy_Microphone",
        QUrl::StrictMode)));
    EXPECT_EQ(standIns.recorded(), "pavucontrol");
}

TEST(SoundSettingsLauncher, TheStartedProgramHasTheUsersEnvironmentNotWhatWasSetForVoxtidesQt)
{
    constexpr char variable[] = "QT_XCB_NO_MITSHM";
    const struct {
        std::optional<QByteArray> usersValue;
        QString seen;
    } cases[] = {{std::nullopt, "unset"}, {"1", "1"}, {"0", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seen.toStdString());
        // The user's value, or its absence, is put in place before prepareQt, which then sets the
        // variable for this process whatever it held.
        if (c.usersValue)
            qputenv(variable, *c.usersValue);
        else
            qunsetenv(variable);
        platform::LinuxPlatform::prepareQt();
        EXPECT_TRUE(qEnvironmentVariableIsSet(variable)) << "for this program's own Qt";
        // install runs after prepareQt in each case, so the launcher can tell the user's value
        // apart from the one set for Qt.
        ASSERT_EQ(platform::LinuxPlatform::install(), std::nullopt);
        const StandIns standIns;
        // "${QT_XCB_NO_MITSHM-unset}" expands to the value when the variable is set, even if
        // empty, and to "unset" otherwise, so the record shows exactly what the child's
        // environment held.
        standIns.add("pavucontrol", true, "${QT_XCB_NO_MITSHM-unset}");
        ASSERT_TRUE(SoundSettingsLauncher({standIns.folder.path()}).open().has_value());
        // The child must see the value from before prepareQt: nothing in the first case, and "1"
        // and "0" in the others.
        EXPECT_EQ(standIns.recorded(), c.seen);
    }
    // Leaves the variable unset so later tests in this process do not inherit it.
    qunsetenv(variable);
}

TEST(SoundSettingsLauncher, PavucontrolOpensItsWindowOnTheSession)
{
    // Built without a folder list, so the program comes from the machine itself.
    const auto started = SoundSettingsLauncher().open();
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(QFileInfo(started->program).fileName(), "pavucontrol") << "the only one the build root installs";
    // xdotool looks for a visible window titled exactly "Volume Control"; a failed tool run counts
    // as not shown.
    const bool shown = runEventLoopUntil([] {
        return !testsupport::runTool("xdotool", {"search", "--onlyvisible", "--name", "^Volume Control$"}).value_or(QString()).isEmpty();
    });
    ::kill(static_cast<pid_t>(started->processId), SIGTERM);
    // The process was signalled before this check, so a failed expectation leaves no pavucontrol
    // running.
    EXPECT_TRUE(shown) << "no pavucontrol window";
}
