// The focused-text-input check against another program on the session's X server, read through
// the accessibility bus.
#include "Voxtide/platform/FocusedElement.h"
#include "Voxtide/platform/PlatformService.h"
#include "Voxtide/platform/linux/LinuxPlatform.h"
#include "Voxtide/shell/keys/HotKeyManager.h"
#include "Voxtide/shell/PermissionsManager.h"
#include "tests/support/DesktopPrograms.h"
#include "tests/support/EventLoop.h"
#include "tests/support/XTestInput.h"

#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using platform::FocusedElement;

namespace {

class FocusCheckOnXServer : public testing::Test {
protected:
    FocusCheckOnXServer() { EXPECT_EQ(platform::LinuxPlatform::install(), std::nullopt); }
    ~FocusCheckOnXServer() override
    {
        probe.kill();
        probe.waitForFinished();
    }

    // Starts the probe program with its widget focused.
    bool startProbe(const QString& kind)
    {
        probe.start(FOCUS_PROBE, { kind });
        return testsupport::runEventLoopUntil([&] {
            probe.waitForReadyRead(10);
            output += probe.readAllStandardOutput();
            return output.contains("focus in");
        }, 15s);
    }
    // The probe shows up on the accessibility bus a little after it has the focus.
    static std::expected<FocusedElement::Description, FocusedElement::Failure> focusedElementOnceSeen()
    {
        auto& focus = platform::Service<FocusedElement>::get();
        testsupport::runEventLoopUntil([&] { return focus.describe().has_value(); }, 15s);
        return focus.describe();
    }

    QProcess probe;
    QByteArray output;
};

struct ProbeCase {
    const char* name;
    const char* widget;
    bool isTextInput;
};

class FocusedWidget : public FocusCheckOnXServer, public testing::WithParamInterface<ProbeCase> { };

TEST_P(FocusedWidget, CountsAsTextInputOnlyWhenEditable)
{
    ASSERT_TRUE(PermissionsManager::isAccessibilityFullyWorking()) << "the X server offers XTest and XInput 2";
    ASSERT_TRUE(startProbe(GetParam().widget));
    ASSERT_TRUE(focusedElementOnceSeen().has_value());
    EXPECT_EQ(HotKeyManager::isTextInputFocused(), GetParam().isTextInput);
}

INSTANTIATE_TEST_SUITE_P(Widgets, FocusedWidget,
    testing::Values(ProbeCase { "lineEdit", "line-edit", true }, ProbeCase { "readOnlyLineEdit", "read-only", false },
        ProbeCase { "button", "button", false }),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(FocusCheckOnXServer, LineEditReadsAsAnEditableTextField)
{
    ASSERT_TRUE(startProbe("line-edit"));
    const auto element = focusedElementOnceSeen();
    ASSERT_TRUE(element.has_value());
    EXPECT_EQ(element->role.toStdString(), "AXTextField");
    EXPECT_TRUE(element->hasSelectedTextRange);
    EXPECT_EQ(element->isValueSettable, std::optional(true));
}

TEST_F(FocusCheckOnXServer, NothingFocusedIsNoTextInput)
{
    ASSERT_TRUE(startProbe("line-edit"));
    ASSERT_TRUE(focusedElementOnceSeen().has_value());
    probe.kill();
    probe.waitForFinished();
    EXPECT_TRUE(testsupport::runEventLoopUntil([] { return !HotKeyManager::isTextInputFocused(); }, 15s));
}

TEST(FocusCheckWithoutBus, TheStartGoesThrough)
{
    // The focus check connects when the platform is installed; point it at a bus that is not there.
    qputenv("AT_SPI_BUS_ADDRESS", "unix:path=/nonexistent/at-spi-bus");
    ASSERT_EQ(platform::LinuxPlatform::install(), std::nullopt);
    QProcess probe;
    probe.start(FOCUS_PROBE, {"button"});
    QByteArray output;
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] {
        probe.waitForReadyRead(10);
        output += probe.readAllStandardOutput();
        return output.contains("focus in");
    })) << "a focused button would refuse the start if the focus could be read";
    EXPECT_EQ(platform::Service<FocusedElement>::get().describe(), std::unexpected(FocusedElement::Failure::serviceUnavailable));
    EXPECT_TRUE(HotKeyManager::isTextInputFocused());
    probe.kill();
    probe.waitForFinished();
}

// Real programs under a window manager, which names the active window and its process.
class FocusCheckInPrograms : public FocusCheckOnXServer {
protected:
    void SetUp() override { ASSERT_TRUE(programs.startWindowManager()); }

    testsupport::DesktopPrograms programs;
};

// xterm is not on the accessibility bus: its focus cannot be known, so the start goes through.
TEST_F(FocusCheckInPrograms, AProgramWithoutAccessibilityIsNotRefused)
{
    ASSERT_TRUE(startProbe("line-edit"));
    ASSERT_TRUE(focusedElementOnceSeen().has_value());
    programs.start("xterm", {});
    ASSERT_TRUE(testsupport::DesktopPrograms::waitForFront("XTerm"));
    EXPECT_EQ(platform::Service<FocusedElement>::get().describe(), std::unexpected(FocusedElement::Failure::serviceUnavailable));
    EXPECT_TRUE(HotKeyManager::isTextInputFocused());
}

TEST_F(FocusCheckInPrograms, AFocusedGtkButtonIsNoTextInput)
{
    programs.start("yad", {"--text=Continue?", "--button=Continue:0"});
    ASSERT_TRUE(testsupport::DesktopPrograms::waitForFront("Yad"));
    const auto element = focusedElementOnceSeen();
    ASSERT_TRUE(element.has_value());
    EXPECT_EQ(element->role.toStdString(), "");
    EXPECT_FALSE(HotKeyManager::isTextInputFocused());
}

TEST_F(FocusCheckInPrograms, AVteTerminalReadsAsATerminal)
{
    programs.start("sakura", {});
    ASSERT_TRUE(testsupport::DesktopPrograms::waitForFront("Sakura"));
    const auto element = focusedElementOnceSeen();
    ASSERT_TRUE(element.has_value());
    EXPECT_TRUE(element->isTerminal);
    EXPECT_EQ(element->role.toStdString(), "AXTextArea");
    EXPECT_TRUE(HotKeyManager::isTextInputFocused());
}

} // namespace

namespace {

// Stops a program as a hung one is: it keeps its window in front and its name on the bus, and
// answers nothing. It goes on when this object ends, so that it can be ended.
class Stopped {
public:
    explicit Stopped(const QProcess& process)
        : pid_(static_cast<pid_t>(process.processId()))
    {
        ::kill(pid_, SIGSTOP);
    }
    ~Stopped() { ::kill(pid_, SIGCONT); }

    Stopped(const Stopped&) = delete;
    Stopped& operator=(const Stopped&) = delete;

private:
    pid_t pid_;
};

} // namespace

// The answer follows the focus from program to program: a terminal is one, a text field is not.
TEST_F(FocusCheckInPrograms, TheAnswerFollowsTheFocusBetweenATerminalAndATextField)
{
    programs.start("sakura", {});
    ASSERT_TRUE(testsupport::DesktopPrograms::waitForFront("Sakura"));
    ASSERT_TRUE(testsupport::runEventLoopUntil([] {
        const auto element = platform::Service<FocusedElement>::get().describe();
        return element && element->isTerminal;
    }));

    ASSERT_TRUE(startProbe("line-edit"));
    ASSERT_TRUE(testsupport::runEventLoopUntil([] {
        const auto element = platform::Service<FocusedElement>::get().describe();
        return element && element->role == "AXTextField";
    }));
    EXPECT_FALSE(platform::Service<FocusedElement>::get().describe()->isTerminal);

    // Closing the field's window hands the focus back to the terminal.
    probe.kill();
    probe.waitForFinished();
    ASSERT_TRUE(testsupport::DesktopPrograms::waitForFront("Sakura"));
    EXPECT_TRUE(testsupport::runEventLoopUntil([] {
        const auto element = platform::Service<FocusedElement>::get().describe();
        return element && element->isTerminal;
    }));
}

// A program that hangs after it has told where its focus is keeps that answer: nobody asks it.
TEST_F(FocusCheckInPrograms, AProgramThatHangsKeepsWhatItLastSaid)
{
    ASSERT_TRUE(startProbe("line-edit"));
    ASSERT_TRUE(testsupport::DesktopPrograms::waitForFront("focus_probe"));
    ASSERT_TRUE(testsupport::runEventLoopUntil([] {
        const auto element = platform::Service<FocusedElement>::get().describe();
        return element && element->role == "AXTextField";
    }));

    const Stopped hung(probe);
    for (int press = 0; press < 3; ++press) {
        const auto element = platform::Service<FocusedElement>::get().describe();
        ASSERT_TRUE(element.has_value());
        EXPECT_EQ(element->role.toStdString(), "AXTextField");
        EXPECT_TRUE(HotKeyManager::isTextInputFocused());
    }
}

// A program that hangs before it has said anything cannot be looked at: the start goes through,
// press after press, and the check does not wait for the program's answer.
TEST(FocusCheckOfAHungProgram, LetsTheStartThroughWithoutItsAnswer)
{
    testsupport::DesktopPrograms programs;
    ASSERT_TRUE(programs.startWindowManager());
    QProcess& probe = programs.start(FOCUS_PROBE, {"button"});
    QByteArray output;
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] {
        probe.waitForReadyRead(10);
        output += probe.readAllStandardOutput();
        return output.contains("focus in");
    }));
    const Stopped hung(probe);

    // Installed now, the focus check has heard nothing from the program before it stopped.
    ASSERT_EQ(platform::LinuxPlatform::install(), std::nullopt);
    ASSERT_TRUE(testsupport::DesktopPrograms::waitForFront("focus_probe"));
    for (int press = 0; press < 3; ++press) {
        EXPECT_EQ(platform::Service<FocusedElement>::get().describe(), std::unexpected(FocusedElement::Failure::serviceUnavailable));
        EXPECT_TRUE(HotKeyManager::isTextInputFocused()) << "a focused button would refuse the start";
    }
}

// Within one program, the answer follows the focus as it moves from a text field to a button and
// back: the program's focus events carry it.
TEST_F(FocusCheckInPrograms, TheAnswerFollowsTheFocusWithinAProgram)
{
    testsupport::XTestInput input;
    ASSERT_TRUE(input.isOpen());
    programs.start("yad", {"--form", "--field=Name", "--button=Continue:0"});
    ASSERT_TRUE(testsupport::DesktopPrograms::waitForFront("Yad"));
    const auto focusIsTextInput = [](bool expected) {
        return testsupport::runEventLoopUntil([&] { return HotKeyManager::isTextInputFocused() == expected; });
    };
    ASSERT_TRUE(focusIsTextInput(true)) << "the form's field has the focus";
    input.tapKey("Tab");
    EXPECT_TRUE(focusIsTextInput(false)) << "the button has the focus";
    input.tapKey("Tab", {"Shift_L"});
    EXPECT_TRUE(focusIsTextInput(true)) << "the field has the focus again";
}
