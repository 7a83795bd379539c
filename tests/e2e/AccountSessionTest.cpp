// The program as the person at the desktop runs it: in the session of an ordinary account (made by
// headless-session --account: the X server requires the session's cookie, kept in the runtime
// folder; the sound server keeps its cookie in the account's home), started through the entry
// that scripts/run uses, from a build that may belong to another account (root's, in CI).
#include "tests/e2e/VoxtideProgram.h"
#include "tests/support/DesktopPrograms.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SessionTools.h"
#include "tests/support/Speech.h"
#include "tests/support/XTestInput.h"

#include <QDir>
#include <QClipboard>
#include <QGuiApplication>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::DesktopPrograms;
using testsupport::runEventLoopUntil;
namespace fs = std::filesystem;

namespace {

// Everything under folder that belongs to another account than this process's.
QStringList notOwnedUnder(const fs::path& folder)
{
    QStringList others;
    for (const auto& entry : fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied)) {
        struct stat status {};
        if (::lstat(entry.path().c_str(), &status) != 0 || status.st_uid != ::getuid())
            others << QString::fromStdString(entry.path().string());
    }
    return others;
}

} // namespace

TEST(AccountSession, ADictationThroughTheEntryLandsInAGtkEntryAndTheHomeStaysTheAccounts)
{
    ASSERT_NE(::getuid(), 0u) << "the session runs its command as an ordinary account";
    EXPECT_TRUE(testsupport::runTool("xdpyinfo", {}).has_value());
    EXPECT_FALSE(testsupport::runTool("env", {"XAUTHORITY=/nonexistent", "xdpyinfo"}).has_value())
        << "the X server lets a client in without the session's cookie";
    DesktopPrograms programs;
    ASSERT_TRUE(programs.startWindowManager());

    const fs::path home = QDir::homePath().toStdString();
    const fs::path checkout = VOXTIDE_SOURCE_DIR;
    {
        const e2e::VoxtideInstallation installation(fs::path(VOXTIDE_TEST_MODELS_DIR) / "scripted-small.bin",
            {{"hasSeenWelcome", true}}, home);
        e2e::VoxtideProcess program(installation, {QString::fromStdString((checkout / "scripts/lib/enter").string()),
            QStringLiteral("/"), QString::fromStdString(checkout.parent_path().string()), QDir::homePath()});
        ASSERT_TRUE(program.waitUntilReady()) << program.lines().join('\n').toStdString() << program.errors().toStdString();

        // The user's clipboard, which the program borrows for the paste and gives back once the
        // field has fetched the text.
        const QString usersClipboard = QStringLiteral("the user's own");
        QGuiApplication::clipboard()->setText(usersClipboard);
        bool borrowed = false;
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed,
            [&](QClipboard::Mode mode) { borrowed = borrowed || mode == QClipboard::Clipboard; });
        QProcess& entry = programs.start(QStringLiteral("yad"), {QStringLiteral("--entry")});
        ASSERT_TRUE(runEventLoopUntil([] { return testsupport::activeWindowIs(QStringLiteral("Yad")); }, DesktopPrograms::startLimit));
        testsupport::XTestInput input;
        ASSERT_TRUE(input.isOpen());
        input.tapKey("Alt_R");
        ASSERT_TRUE(runEventLoopUntil([] { return !testsupport::recordStreams().isEmpty(); }))
            << "no dictation started; the program said:\n" << program.lines().join('\n').toStdString();
        ASSERT_TRUE(testsupport::Speech("Please write hello world for me.").playInto(testsupport::micSink()));
        input.tapKey("Alt_R");
        // A transcription takes seconds on a busy machine.
        ASSERT_TRUE(runEventLoopUntil([&] { return borrowed && QGuiApplication::clipboard()->text() == usersClipboard; },
            std::chrono::seconds(90))) << program.lines().join('\n').toStdString();
        input.tapKey("Return");
        ASSERT_TRUE(runEventLoopUntil([&] { return entry.state() == QProcess::NotRunning; }));
        EXPECT_EQ(QString::fromUtf8(entry.readAllStandardOutput()).trimmed(), QStringLiteral("Hello world."));
    }
    // The program kept its models folder in the home, and nothing there is another account's.
    EXPECT_TRUE(fs::is_directory(home / ".local/share/quillfern_scribe/Models"));
    EXPECT_EQ(notOwnedUnder(home), QStringList());
}
