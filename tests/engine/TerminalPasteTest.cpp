// Dictation into real programs of the distribution under a real window manager: terminals that
// paste on Shift+Insert from either selection, and a GTK entry.
#include "Voxtide/engine/TextInjector.h"
#include "Voxtide/platform/linux/LinuxPlatform.h"
#include "tests/support/DesktopPrograms.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ProcessStall.h"
#include "tests/support/TextFieldProcess.h"
#include "tests/support/XTestInput.h"

#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::Optional;
using testsupport::DesktopPrograms;
using testsupport::runEventLoopUntil;
using testsupport::TextFieldProcess;
using Formats = TextFieldProcess::Formats;

namespace {

// A shell script the terminal runs: it says when it reads, and writes the line it read to a file.
constexpr const char* lineReader = R"(printf ready > "$1.ready"
IFS= read -r line
printf '%s' "$line" > "$1.part" && mv "$1.part" "$1"
)";

const Formats userClipboard {{QStringLiteral("text/plain"), QByteArray("copied before, ü")},
    {QStringLiteral("text/html"), QByteArray("<b>copied</b> before, ü")}};
const Formats userSelection {{QStringLiteral("text/plain"), QByteArray("selected before")}};

struct DesktopPasteTest : testing::Test {
    void SetUp() override
    {
        ASSERT_EQ(platform::LinuxPlatform::install(), std::nullopt);
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(programs.startWindowManager());
        // Another application holds the user's clipboard and primary selection.
        ASSERT_TRUE(owner.start());
        ASSERT_TRUE(owner.setClipboard(userClipboard));
        ASSERT_TRUE(owner.setClipboard(userSelection, QClipboard::Selection));
    }

    void pasteAndWait(const QString& text)
    {
        bool done = false;
        TextInjector::shared().pasteText(text.toStdString(), [&] { done = true; });
        ASSERT_TRUE(runEventLoopUntil([&] { return done; }));
    }

    void expectSelectionsRestored()
    {
        EXPECT_THAT(owner.clipboard(), Optional(userClipboard));
        EXPECT_THAT(owner.clipboard(QClipboard::Selection), Optional(userSelection));
    }

    QTemporaryDir folder;
    DesktopPrograms programs;
    TextFieldProcess owner;
    testsupport::XTestInput keyboard;
};

struct Terminal {
    const char* name;
    const char* program;
    QStringList arguments; // the command to run follows them
    const char* identifier;
};

struct TerminalPaste : DesktopPasteTest, testing::WithParamInterface<Terminal> {
    // Runs a shell in the terminal that reads one line, pastes a two-line dictation (the terminal
    // held stopped for stall meanwhile, as a busy one is) and presses Return; expects the line the
    // shell read, and both selections back.
    void pasteALine(std::chrono::milliseconds stall)
    {
        const QString script = folder.filePath(QStringLiteral("read-line.sh"));
        const QString received = folder.filePath(QStringLiteral("received"));
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(lineReader) > 0);
        file.close();
        QProcess& terminal = programs.start(QString::fromLatin1(GetParam().program),
            GetParam().arguments + QStringList {QStringLiteral("sh"), script, received});
        ASSERT_TRUE(DesktopPrograms::waitForFront(GetParam().identifier));
        ASSERT_TRUE(runEventLoopUntil([&] { return QFile::exists(received + QStringLiteral(".ready")); }));

        bool done = false;
        {
            const testsupport::ProcessStall stalled(stall.count() > 0 ? terminal.processId() : 0);
            TextInjector::shared().pasteText("echo Grüße aus Köln\nrm -rf build", [&] { done = true; });
            runEventLoopUntil([] { return false; }, stall);
        }
        ASSERT_TRUE(runEventLoopUntil([&] { return done; }));
        keyboard.tapKey("Return");
        ASSERT_TRUE(runEventLoopUntil([&] { return QFile::exists(received); }));
        QFile line(received);
        ASSERT_TRUE(line.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(line.readAll()), QStringLiteral("echo Grüße aus Köln rm -rf build"));
        expectSelectionsRestored();
    }
};

TEST_P(TerminalPaste, TheTextArrivesAsOneLineAndBothSelectionsComeBack)
{
    pasteALine(std::chrono::milliseconds(0));
}

// xterm pastes from the primary selection, the others from the clipboard: whichever the terminal
// fetches, late, both selections wait for it.
TEST_P(TerminalPaste, ATerminalThatFetchesOverASecondLateGetsTheLine)
{
    pasteALine(std::chrono::milliseconds(1500));
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalPaste,
    testing::Values(Terminal {"xterm", "xterm", {QStringLiteral("-e")}, "XTerm"},
        Terminal {"lxterminal", "lxterminal", {QStringLiteral("-e")}, "Lxterminal"},
        Terminal {"sakura", "sakura", {QStringLiteral("-e")}, "Sakura"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(DesktopPasteTest, AGtkEntryGetsTheTextExactly)
{
    QProcess& entry = programs.start(QStringLiteral("yad"), {QStringLiteral("--entry")});
    ASSERT_TRUE(DesktopPrograms::waitForFront("Yad"));
    const QString text = QStringLiteral("Grüße, 世界: Hello world.");

    pasteAndWait(text);
    keyboard.tapKey("Return");
    ASSERT_TRUE(runEventLoopUntil([&] { return entry.state() == QProcess::NotRunning; }));
    EXPECT_EQ(QString::fromUtf8(entry.readAllStandardOutput()).trimmed(), text);
    expectSelectionsRestored();
}

} // namespace
