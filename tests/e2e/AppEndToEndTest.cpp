// The real program on the headless session: a tray host, the virtual microphone, a text field of
// another application, keys pressed through XTest, and the scripted model as the shipped "tiny".
#include "Voxtide/platform/GlobalHotKeys.h"
#include "Voxtide/platform/ModifierFlags.h"
#include "Voxtide/platform/linux/AtspiBus.h"
#include "Voxtide/platform/linux/X11GlobalHotKeys.h"
#include "tests/e2e/PillWatcher.h"
#include "tests/e2e/VoxtideProgram.h"
#include "tests/support/ClipboardManagerProcess.h"
#include "tests/support/DesktopPrograms.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ProcessStall.h"
#include "tests/support/SessionTools.h"
#include "tests/support/Speech.h"
#include "tests/support/TextFieldProcess.h"
#include "tests/support/XTestInput.h"

#include <QDBusMessage>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <atspi/atspi-constants.h>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iostream>

// After GoogleTest: Xlib defines None and Bool as macros, which GoogleTest uses as names.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include "tests/support/SavingClipboardManager.h"

using testing::Optional;
using testsupport::runEventLoopUntil;
using e2e::VoxtideInstallation;
using e2e::VoxtideProcess;
namespace fs = std::filesystem;

namespace {

constexpr auto scriptedText = "Hello world.";
constexpr auto alreadyRunningLine = "Voxtide is already running: its settings window opens there.";
constexpr auto ignoredTriggerLine = "Ignored trigger: No text input currently focused.";
constexpr auto unansweredLine = "Voxtide is already running but did not answer in time: its settings window opens once it does.";
constexpr int defaultSoakCount = 3;
// A transcription with the tiny-shaped model takes seconds on a busy machine.
constexpr std::chrono::seconds textLimit {90};

fs::path testModel(const char* variant)
{
    return fs::path(VOXTIDE_TEST_MODELS_DIR) / (std::string(variant) + ".bin");
}

Display* x11Display()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
}

std::vector<Window> childWindows(Window window)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(x11Display(), window, &root, &parent, &children, &count) == 0)
        return {};
    std::vector<Window> found(children, children + count);
    if (children != nullptr)
        XFree(children);
    return found;
}

// The instance part of a window's WM_CLASS ("voxtide"), empty when it has none.
QByteArray windowInstance(Window window)
{
    XClassHint hint {};
    if (XGetClassHint(x11Display(), window, &hint) == 0)
        return {};
    const QByteArray instance(hint.res_name);
    XFree(hint.res_name);
    XFree(hint.res_class);
    return instance;
}

// Whether a menu of the program is shown (the pill, also shown, is no menu).
bool menuShown()
{
    Display* display = x11Display();
    const Atom typeProperty = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom popupMenu = XInternAtom(display, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False);
    return std::ranges::any_of(childWindows(DefaultRootWindow(display)), [&](Window window) {
        XWindowAttributes attributes {};
        if (windowInstance(window) != "voxtide" || XGetWindowAttributes(display, window, &attributes) == 0
            || attributes.map_state != IsViewable)
            return false;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, typeProperty, 0, 16, False, XA_ATOM, &type, &format, &count, &remaining, &data) != Success)
            return false;
        const auto* types = reinterpret_cast<const Atom*>(data);
        const bool isMenu = data != nullptr && format == 32 && std::find(types, types + count, popupMenu) != types + count;
        if (data != nullptr)
            XFree(data);
        return isMenu;
    });
}

// The tray's window, 0 when there is none.
Window trayWindow()
{
    const std::vector<Window> windows = childWindows(DefaultRootWindow(x11Display()));
    const auto tray = std::ranges::find(windows, QByteArray("stalonetray"), windowInstance);
    return tray != windows.end() ? *tray : 0;
}

// Where the program's icon sits on the screen, empty until the tray has embedded it. Other
// programs' icons (a clipboard manager's) may come before it: stalonetray keeps each in a slot
// window of its own.
QRect trayIconArea()
{
    Display* display = x11Display();
    const Window root = DefaultRootWindow(display);
    if (const Window tray = trayWindow(); tray != 0) {
        for (const Window slot : childWindows(tray))
            for (const Window icon : childWindows(slot)) {
                XWindowAttributes attributes {};
                int x = 0;
                int y = 0;
                Window child = 0;
                if (windowInstance(icon) == "voxtide" && XGetWindowAttributes(display, icon, &attributes) != 0
                    && XTranslateCoordinates(display, icon, root, 0, 0, &x, &y, &child) != 0)
                    return {x, y, attributes.width, attributes.height};
            }
    }
    return {};
}

QImage grabTray()
{
    const QRect area = trayIconArea();
    if (area.isEmpty())
        return {};
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

// Whether the icon's area shows nothing but one colour (not drawn yet), or is not there.
bool isBlank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return false;
    return true;
}

// Windows of the session with title (the desktop may show the program's name after it).
int windowsTitled(const QString& title)
{
    const auto found = testsupport::runTool("xdotool", {"search", "--name", "^" + title + "( |$)"});
    return found ? static_cast<int>(found->split('\n', Qt::SkipEmptyParts).size()) : 0;
}

// The program's windows shown on the screen (the tray icon, the pill, the welcome window, a menu),
// found in the whole window tree. A window destroyed while it is looked at is not shown.
int shownWindows()
{
    Display* display = x11Display();
    int shown = 0;
    std::vector<Window> pending {DefaultRootWindow(display)};
    while (!pending.empty()) {
        const Window parent = pending.back();
        pending.pop_back();
        for (const Window window : childWindows(parent)) {
            XWindowAttributes attributes {};
            if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable)
                continue;
            if (windowInstance(window) == "voxtide")
                ++shown;
            pending.push_back(window);
        }
    }
    return shown;
}

// How many clients of the process the sound server has accepted.
int soundServerClientsOf(qint64 processId)
{
    const QString listing = testsupport::runTool("pactl", {"list", "clients"}).value_or(QString());
    return static_cast<int>(listing.count(QString("application.process.id = \"%1\"").arg(processId)));
}

// The ways the program is asked to quit. The end of a login session sends SIGTERM and, right
// after it, SIGHUP.
enum class QuitAction { sigterm, sigint, trayQuit, sessionEnd };

std::string quitActionName(const testing::TestParamInfo<QuitAction>& row)
{
    switch (row.param) {
    case QuitAction::sigterm:
        return "SIGTERM";
    case QuitAction::sigint:
        return "SIGINT";
    case QuitAction::trayQuit:
        return "TrayQuit";
    case QuitAction::sessionEnd:
        return "SessionEnd";
    }
    return {};
}

class AppEndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        tray_.start("stalonetray", {"--geometry", "1x1+0+0", "--icon-size", "24", "--background", "#808080"});
        ASSERT_TRUE(runEventLoopUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
        ASSERT_TRUE(input_.isOpen());
    }
    void TearDown() override
    {
        tray_.kill();
        tray_.waitForFinished();
    }

    // Installs and starts the program with settings, and waits until its model is loaded.
    void startProgram(QJsonObject settings = {}, const char* model = "scripted-small")
    {
        settings.insert("hasSeenWelcome", true);
        installation_ = std::make_unique<VoxtideInstallation>(testModel(model), settings);
        program_ = std::make_unique<VoxtideProcess>(*installation_);
        ASSERT_TRUE(program_->waitUntilReady()) << program_->lines().join('\n').toStdString();
    }
    // Waits until the tray has embedded the icon and drawn it; answers its image then.
    QImage waitForTrayIcon()
    {
        QImage drawn;
        EXPECT_TRUE(runEventLoopUntil([&] {
            const QImage before = grabTray();
            runEventLoopUntil([] { return false; }, std::chrono::milliseconds(300));
            drawn = grabTray();
            return !isBlank(drawn) && drawn == before;
        })) << "the tray icon";
        return drawn;
    }
    // Clicks the tray icon and waits for its menu to show.
    void openTrayMenu()
    {
        // A desktop's panel stays above the windows, which here map where the tray is.
        XRaiseWindow(x11Display(), trayWindow());
        XSync(x11Display(), False);
        input_.clickAt(trayIconArea().center());
        ASSERT_TRUE(runEventLoopUntil(menuShown)) << "the tray menu";
    }
    // Chooses Quit, the menu's last item, from the tray icon drawn before.
    void quitFromTray()
    {
        prepareQuit(QuitAction::trayQuit);
        quit(QuitAction::trayQuit);
    }
    // Readies a quit, so that quit() is a single step: the tray's menu opens with its last item,
    // Quit, chosen (the tray icon must have been drawn before).
    void prepareQuit(QuitAction action)
    {
        if (action != QuitAction::trayQuit)
            return;
        openTrayMenu();
        input_.tapKey("Up");
    }
    void quit(QuitAction action)
    {
        switch (action) {
        case QuitAction::sigterm:
            program_->signal(SIGTERM);
            break;
        case QuitAction::sigint:
            program_->signal(SIGINT);
            break;
        case QuitAction::trayQuit:
            input_.tapKey("Return");
            break;
        case QuitAction::sessionEnd:
            program_->signal(SIGTERM);
            program_->signal(SIGHUP);
            break;
        }
    }
    void startField()
    {
        ASSERT_TRUE(field_.start());
        ASSERT_TRUE(field_.setClipboard(usersClipboard_));
    }
    // Speaks while listening: waits for the program's record stream, plays the sentence into it.
    void speak(const testsupport::Speech& speech)
    {
        ASSERT_TRUE(runEventLoopUntil([] { return !testsupport::recordStreams().isEmpty(); }))
            << "no dictation started; the program said:\n" << program_->lines().join('\n').toStdString();
        ASSERT_TRUE(speech.playInto(testsupport::micSink()));
    }
    void waitForRecordStreamsToEnd()
    {
        ASSERT_TRUE(runEventLoopUntil([] { return testsupport::recordStreams().isEmpty(); }));
    }
    void toggleDictation(const testsupport::Speech& speech)
    {
        // The previous capture has closed, so the stream speak() waits for is this dictation's.
        waitForRecordStreamsToEnd();
        input_.tapKey("Alt_R");
        speak(speech);
        input_.tapKey("Alt_R");
    }
    // Waits until the field holds exactly expected; answers what it holds then.
    std::optional<QString> waitForFieldText(const QString& expected)
    {
        std::optional<QString> seen;
        runEventLoopUntil([&] { return (seen = field_.text()) == expected; }, textLimit);
        return seen;
    }
    // A dictation into the field: the restore writes the user's clipboard back, so the program owns
    // it then, and its contents live only there until the quit (the field hears of its loss a
    // little later).
    void dictateSoTheProgramOwnsTheClipboard()
    {
        startField();
        toggleDictation(testsupport::Speech("Please write hello world for me."));
        ASSERT_THAT(waitForFieldText(scriptedText), Optional(QString(scriptedText))) << program_->lines().join('\n').toStdString();
        expectClipboardBack();
        EXPECT_TRUE(runEventLoopUntil([&] { return field_.ownsClipboard() == false; }, std::chrono::seconds(10)));
    }
    // After the program has ended: xfce4-clipman keeps the user's text (byte for byte) and drops
    // the other formats.
    void expectTheUsersTextKept()
    {
        std::optional<testsupport::TextFieldProcess::Formats> kept;
        runEventLoopUntil([&] { return (kept = field_.clipboard()) && std::ranges::contains(*kept, usersClipboard_.front()); },
            std::chrono::seconds(10));
        EXPECT_THAT(kept, Optional(testing::Contains(usersClipboard_.front())));
    }
    void expectClipboardBack()
    {
        std::optional<testsupport::TextFieldProcess::Formats> clipboard;
        runEventLoopUntil([&] { return (clipboard = field_.clipboard()) == usersClipboard_; }, std::chrono::seconds(10));
        EXPECT_THAT(clipboard, Optional(usersClipboard_));
    }

    const testsupport::TextFieldProcess::Formats usersClipboard_ {
        {QStringLiteral("text/plain"), QByteArray("the user's own")},
        {QStringLiteral("text/html"), QByteArray("<b>the user's own</b>")}};
    QProcess tray_;
    testsupport::XTestInput input_;
    testsupport::TextFieldProcess field_;
    std::unique_ptr<VoxtideInstallation> installation_;
    std::unique_ptr<VoxtideProcess> program_;
};

TEST_F(AppEndToEnd, ToggleDictationPastesIntoTheFieldAndGivesTheClipboardBack)
{
    // The tiny-shaped model transcribes long enough for the pill's every state to be seen.
    startProgram({}, "scripted-tiny");
    startField();
    // The idle keycap, once the tray has embedded and drawn it.
    const QImage idle = waitForTrayIcon();
    ASSERT_FALSE(isBlank(idle));
    PillWatcher pill(QStringLiteral("Voxtide"));
    const testsupport::Speech speech("Please write hello world for me.");

    input_.tapKey("Alt_R");
    ASSERT_TRUE(runEventLoopUntil([] { return !testsupport::recordStreams().isEmpty(); }));
    QImage recording;
    EXPECT_TRUE(runEventLoopUntil([&] { return (recording = grabTray()) != idle; }, std::chrono::seconds(10))) << "the recording image";
    ASSERT_TRUE(speech.playInto(testsupport::micSink()));
    input_.tapKey("Alt_R");

    EXPECT_THAT(waitForFieldText(scriptedText), Optional(QString(scriptedText)));
    expectClipboardBack();
    EXPECT_TRUE(runEventLoopUntil([&] { return grabTray() != recording; }, std::chrono::seconds(10))) << "the recording image goes";
    ASSERT_TRUE(runEventLoopUntil([&] { return pill.names().contains("Inserted"); }, textLimit));
    const QStringList names = pill.names();
    const auto listening = names.indexOf("Finish dictation");
    const auto transcribing = std::max(names.indexOf("Transcribing…"), names.indexOf("Cancel transcription"));
    EXPECT_GE(listening, 0) << names.join(" | ").toStdString();
    EXPECT_GT(transcribing, listening) << names.join(" | ").toStdString();
    EXPECT_GT(names.lastIndexOf("Inserted"), transcribing) << names.join(" | ").toStdString();
}

TEST_F(AppEndToEnd, HoldDictationPastesWhenTheKeyIsReleased)
{
    startProgram({{"triggerMode", "hold"}});
    startField();
    PillWatcher pill(QStringLiteral("Voxtide"));
    input_.pressKey("Alt_R");
    speak(testsupport::Speech("Please write hello world for me."));
    input_.releaseKey("Alt_R");
    EXPECT_THAT(waitForFieldText(scriptedText), Optional(QString(scriptedText)));
    expectClipboardBack();
    EXPECT_TRUE(pill.names().contains("Listening…")) << pill.names().join(" | ").toStdString();
}

TEST_F(AppEndToEnd, EscapeWhileListeningPastesNothing)
{
    startProgram();
    startField();
    input_.tapKey("Alt_R");
    speak(testsupport::Speech("Please write hello world for me."));
    input_.tapKey("Escape");
    waitForRecordStreamsToEnd();
    // Long enough for a transcription of the tiny model to have landed, had one run.
    runEventLoopUntil([] { return false; }, std::chrono::seconds(3));
    EXPECT_THAT(field_.text(), Optional(QString()));
    expectClipboardBack();
}

TEST_F(AppEndToEnd, TheTrayMenuOpensOneSettingsWindowAndQuitFreesTheKeys)
{
    startProgram({{"triggerKey", "cmdShiftR"}});
    platform::X11GlobalHotKeys otherClient;
    const platform::GlobalHotKeys::HotKeyID id {1, 1};
    const auto superShiftR = platform::GlobalHotKeys::commandKey | platform::GlobalHotKeys::shiftKey;
    EXPECT_EQ(otherClient.registerHotKey(platform::keycode::r, superShiftR, id), std::nullopt);

    waitForTrayIcon();
    // Each click follows the menu's close at once, mostly within the double-click interval: every
    // one of them opens the menu.
    for (int opening = 0; opening < 2; ++opening) {
        const int before = shownWindows();
        openTrayMenu();
        input_.tapKey("Down");
        input_.tapKey("Down");
        input_.tapKey("Return");
        ASSERT_TRUE(runEventLoopUntil([] { return windowsTitled("Settings") > 0; }, std::chrono::seconds(10)));
        // The menu has gone: only the settings window, the first time, is new.
        ASSERT_TRUE(runEventLoopUntil([&] { return shownWindows() == before + (opening == 0 ? 1 : 0); })) << "opening " << opening;
    }
    EXPECT_EQ(windowsTitled("Settings"), 1);

    quitFromTray();
    ASSERT_TRUE(program_->waitForCleanExit()) << program_->lines().join('\n').toStdString();
    const auto grab = otherClient.registerHotKey(platform::keycode::r, superShiftR, id);
    EXPECT_NE(grab, std::nullopt);
    if (grab)
        otherClient.unregisterHotKey(*grab);
}

TEST_F(AppEndToEnd, ASecondStartHandsOverToTheRunningProgramAndEnds)
{
    startProgram();
    VoxtideProcess second(*installation_);
    ASSERT_TRUE(second.waitForCleanExit());
    EXPECT_EQ(second.lines(), QStringList {alreadyRunningLine});
    EXPECT_TRUE(runEventLoopUntil([] { return windowsTitled("Settings") == 1; }, std::chrono::seconds(10)));
    EXPECT_TRUE(program_->isRunning());
}

// A second start beside a program that is stopped (SIGSTOP) gets no answer and says so; its request
// waits for the program, which opens its settings window once it runs again.
TEST_F(AppEndToEnd, ASecondStartBesideAStoppedProgramSaysItWasNotAnswered)
{
    startProgram();
    {
        const testsupport::ProcessStall stall(program_->processId());
        ASSERT_TRUE(runEventLoopUntil([&] { return program_->isStopped(); }));
        VoxtideProcess second(*installation_);
        ASSERT_TRUE(second.waitForCleanExit());
        EXPECT_EQ(second.lines(), QStringList {unansweredLine});
        EXPECT_EQ(windowsTitled("Settings"), 0);
    }
    EXPECT_TRUE(runEventLoopUntil([] { return windowsTitled("Settings") == 1; }, std::chrono::seconds(10)));
}

// A start while the program quits, here waiting for xfce4-clipman to take the clipboard: the
// quitting program hears no request any more and gives up its claim, and the start runs.
TEST_F(AppEndToEnd, AStartWhileTheProgramQuitsRuns)
{
    testsupport::ClipboardManagerProcess manager;
    ASSERT_TRUE(manager.waitUntilReady());
    startProgram();
    ASSERT_NO_FATAL_FAILURE(dictateSoTheProgramOwnsTheClipboard());
    // The quit has begun once the program has given up its hot keys.
    platform::X11GlobalHotKeys otherClient;
    const platform::GlobalHotKeys::HotKeyID id {1, 1};
    program_->signal(SIGTERM);
    ASSERT_TRUE(runEventLoopUntil([&] {
        const auto grab = otherClient.registerHotKey(platform::keycode::comma, platform::GlobalHotKeys::commandKey, id);
        if (grab)
            otherClient.unregisterHotKey(*grab);
        return grab.has_value();
    })) << "the quit began";
    VoxtideProcess next(*installation_);
    ASSERT_TRUE(next.waitUntilReady()) << next.lines().join('\n').toStdString();
    EXPECT_TRUE(program_->waitForCleanExit());
    EXPECT_FALSE(next.lines().contains(alreadyRunningLine));
}

// Each way to quit, against xfce4-clipman. It claims CLIPBOARD_MANAGER but answers no
// SAVE_TARGETS: it keeps the text it last read from the clipboard and puts it back once the owner
// has gone. After a dictation the program owns the user's clipboard, and the next dictation listens
// with the pill on the screen when the quit comes: every window goes at once, while the program
// still waits for the manager, and the program ends within its own bound on that wait, not Qt's.
class AppEndToEndQuit : public AppEndToEnd, public testing::WithParamInterface<QuitAction> {
protected:
    // Qt's own wait for the clipboard manager as the application ends lasts this long.
    static constexpr std::chrono::seconds qtsManagerWait {5};
    static constexpr auto qtsManagerWarning = "Unable to receive an event from the clipboard manager";
};

TEST_P(AppEndToEndQuit, IsOverAtOnceAndLeavesTheClipboardWithAManagerRunning)
{
    testsupport::ClipboardManagerProcess manager;
    ASSERT_TRUE(manager.waitUntilReady());
    startProgram();
    waitForTrayIcon();
    const int trayIconOnly = shownWindows();
    ASSERT_NO_FATAL_FAILURE(dictateSoTheProgramOwnsTheClipboard());
    waitForRecordStreamsToEnd();
    input_.tapKey("Alt_R");
    ASSERT_TRUE(runEventLoopUntil([] { return !testsupport::recordStreams().isEmpty(); }));
    ASSERT_TRUE(runEventLoopUntil([&] { return shownWindows() > trayIconOnly; })) << "the pill";

    prepareQuit(GetParam());
    QElapsedTimer sinceQuit;
    sinceQuit.start();
    quit(GetParam());
    // The windows are asked first, then whether the program still lives: a program alive after its
    // windows were seen gone had taken them off the screen itself.
    bool goneWhileRunning = false;
    ASSERT_TRUE(runEventLoopUntil([&] {
        if (shownWindows() != 0)
            return false;
        goneWhileRunning = program_->isAlive();
        return true;
    }, std::chrono::seconds(10)));
    const auto windowsGone = sinceQuit.elapsed();
    ASSERT_TRUE(program_->waitForCleanExit()) << program_->errors().toStdString();
    const auto ended = sinceQuit.elapsed();
    std::cout << "Quit: windows gone after " << windowsGone << " ms, program ended after " << ended << " ms\n";
    RecordProperty("windowsGoneMs", static_cast<int>(windowsGone));
    RecordProperty("endedMs", static_cast<int>(ended));
    EXPECT_TRUE(goneWhileRunning) << "the windows stayed until the program ended";
    // The program did not wait as long as Qt would have: Qt never waited, and the end came well
    // before Qt's wait alone would be over.
    EXPECT_FALSE(program_->errors().contains(qtsManagerWarning)) << program_->errors().toStdString();
    EXPECT_LT(ended, std::chrono::milliseconds(qtsManagerWait).count() - 1000);

    expectTheUsersTextKept();
}

INSTANTIATE_TEST_SUITE_P(Quits, AppEndToEndQuit,
    testing::Values(QuitAction::sigterm, QuitAction::sigint, QuitAction::trayQuit, QuitAction::sessionEnd), quitActionName);

// The quit with the other kinds of clipboard manager, after a dictation: one that saves the
// clipboard when asked keeps every format of the user's clipboard, and the program does not wait
// for it longer than its answer takes; without a manager the clipboard is gone with the program.
enum class Manager { saving, none };

class AppEndToEndQuitWithManager : public AppEndToEnd, public testing::WithParamInterface<Manager> { };

TEST_P(AppEndToEndQuitWithManager, TheClipboardStaysWhereAManagerSavesIt)
{
    std::optional<testsupport::SavingClipboardManager> manager;
    if (GetParam() == Manager::saving) {
        manager.emplace();
        ASSERT_TRUE(manager->isReady());
    }
    startProgram();
    ASSERT_NO_FATAL_FAILURE(dictateSoTheProgramOwnsTheClipboard());
    QElapsedTimer sinceQuit;
    sinceQuit.start();
    program_->signal(SIGTERM);
    ASSERT_TRUE(program_->waitForCleanExit()) << program_->errors().toStdString();
    std::cout << "Quit: program ended after " << sinceQuit.elapsed() << " ms\n";
    if (GetParam() == Manager::saving) {
        EXPECT_EQ(manager->saves(), 1);
        expectClipboardBack();
        return;
    }
    std::optional<testsupport::TextFieldProcess::Formats> left;
    runEventLoopUntil([&] { return (left = field_.clipboard()) && left->empty(); }, std::chrono::seconds(10));
    EXPECT_THAT(left, Optional(testing::IsEmpty()));
}

INSTANTIATE_TEST_SUITE_P(Managers, AppEndToEndQuitWithManager, testing::Values(Manager::saving, Manager::none),
    [](const auto& row) { return std::string(row.param == Manager::saving ? "Saving" : "None"); });

// The program quits while its paste still waits for the reader: a GTK entry that took the focus and
// then stalled (SIGSTOP), as a busy program does. The user's clipboard comes back before the quit
// hands it on, so xfce4-clipman, which keeps the text it last read, keeps the user's text rather
// than the dictated one. Each way of quitting: the signals, and the tray's Quit chosen meanwhile.
class AppEndToEndQuitDuringAPaste : public AppEndToEnd, public testing::WithParamInterface<QuitAction> { };

TEST_P(AppEndToEndQuitDuringAPaste, TheUsersClipboardOutlivesTheProgram)
{
    testsupport::ClipboardManagerProcess manager;
    ASSERT_TRUE(manager.waitUntilReady());
    // The entry stays off the accessibility bus, which the stalled program could not answer; so
    // the dictation starts without asking it about its focus.
    startProgram({{"onlyInTextInput", false}});
    startField();
    QProcess entry;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("NO_AT_BRIDGE", "1");
    entry.setProcessEnvironment(environment);
    entry.start("yad", {"--entry", "--title=Entry"});
    ASSERT_TRUE(testsupport::runTool("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Entry$", "windowfocus", "--sync"}));
    // Who owns the clipboard, asked without fetching from it: a fetch would be taken for the paste.
    Display* display = x11Display();
    const auto clipboardOwner = [display] { return XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False)); };
    const Window usersOwner = clipboardOwner();
    waitForTrayIcon();
    waitForRecordStreamsToEnd();
    input_.tapKey("Alt_R");
    speak(testsupport::Speech("Please write hello world for me."));
    {
        const testsupport::ProcessStall stall(entry.processId());
        input_.tapKey("Alt_R");
        // The dictated text is on the clipboard, and the paste keys follow at once.
        ASSERT_TRUE(runEventLoopUntil([&] { return clipboardOwner() != usersOwner; }, textLimit))
            << program_->lines().join('\n').toStdString();
        prepareQuit(GetParam());
        quit(GetParam());
        ASSERT_TRUE(program_->waitForCleanExit()) << program_->lines().join('\n').toStdString();
    }
    expectTheUsersTextKept();
    entry.kill();
    entry.waitForFinished();
}

INSTANTIATE_TEST_SUITE_P(Quits, AppEndToEndQuitDuringAPaste, testing::Values(QuitAction::sigterm, QuitAction::sigint, QuitAction::trayQuit),
    quitActionName);

TEST_F(AppEndToEnd, ANewDictationWhileThePreviousTranscribesPastesOnlyItsOwnResult)
{
    // The small model keeps the second dictation, which listens until the first transcription has
    // ended, well inside the 30 seconds for which the scripted model says its text once.
    startProgram({}, "scripted-small");
    startField();
    input_.tapKey("Alt_R");
    speak(testsupport::Speech("Please write hello world for me."));
    const QStringList firstCapture = testsupport::recordStreams();
    {
        // Stalled, the program finds the stop and the next start waiting together and takes both in
        // one go: the second dictation begins before the first transcription can bring its result.
        const testsupport::ProcessStall stall(program_->processId());
        ASSERT_TRUE(runEventLoopUntil([&] { return program_->isStopped(); }));
        input_.tapKey("Alt_R");
        input_.tapKey("Alt_R");
    }
    // The second dictation's own capture (the first one's may not have closed yet).
    ASSERT_TRUE(runEventLoopUntil([&] {
        const QStringList streams = testsupport::recordStreams();
        return !streams.isEmpty() && std::ranges::none_of(streams, [&](const QString& stream) { return firstCapture.contains(stream); });
    })) << "no second dictation started; the program said:\n" << program_->lines().join('\n').toStdString();
    const testsupport::Speech speech("Hello world.");
    ASSERT_TRUE(speech.playInto(testsupport::micSink()));
    // The preload's model lookup, then the first transcription's: its thread has its name by then.
    ASSERT_TRUE(runEventLoopUntil([&] { return program_->lines().filter("Using selected model").size() == 2; }, textLimit))
        << "the first dictation was not transcribed:\n" << program_->lines().join('\n').toStdString();
    // Listening goes on until the first transcription has ended: one transcribing at a time, the
    // second would otherwise be refused as busy.
    ASSERT_TRUE(runEventLoopUntil([&] { return program_->threadsNamed("Transcription") == 0; }, textLimit));
    EXPECT_EQ(field_.text(), QString()) << "the first result was pasted";
    input_.tapKey("Alt_R");

    EXPECT_THAT(waitForFieldText(scriptedText), Optional(QString(scriptedText))) << program_->lines().join('\n').toStdString();
    // Long enough for a stray first result to have landed after the second.
    runEventLoopUntil([] { return false; }, std::chrono::seconds(3));
    EXPECT_THAT(field_.text(), Optional(QString(scriptedText)));
    expectClipboardBack();
}

TEST_F(AppEndToEnd, ADictationWithoutASpeechModelSaysSoInThePill)
{
    installation_ = std::make_unique<VoxtideInstallation>(std::nullopt, QJsonObject{{"hasSeenWelcome", true}});
    program_ = std::make_unique<VoxtideProcess>(*installation_);
    // The preload has found no model file: the keys are listened to from before it.
    ASSERT_TRUE(program_->waitForLineStartingWith("Using selected model 'tiny'. Model: N/A"));
    startField();
    PillWatcher pill(QStringLiteral("Voxtide"));
    toggleDictation(testsupport::Speech("Please write hello world for me."));
    EXPECT_TRUE(runEventLoopUntil([&] { return pill.names().contains("No speech model"); }, textLimit))
        << pill.names().join(" | ").toStdString() << "\n" << program_->lines().join('\n').toStdString();
    EXPECT_TRUE(program_->lines().contains("FATAL ERROR: Could not get any Whisper model URL."));
    EXPECT_THAT(field_.text(), Optional(QString()));
}

// A sound server that does not answer (stopped) from before the start: the welcome, the tray menu
// and the trigger key do not wait for it, a dictation fails as it does without a microphone, and
// once the server answers again a dictation works.
TEST_F(AppEndToEnd, AStoppedSoundServerHoldsNothingUpAndDictationWorksOnceItAnswers)
{
    const qint64 server = testsupport::soundServerProcess();
    ASSERT_GT(server, 0);
    auto stall = std::make_optional<testsupport::ProcessStall>(server);
    installation_ = std::make_unique<VoxtideInstallation>(testModel("scripted-small"), QJsonObject{});
    PillWatcher names(QStringLiteral("Voxtide"));
    program_ = std::make_unique<VoxtideProcess>(*installation_);
    // The server stays stopped throughout: a start-up that waited for it would show nothing.
    ASSERT_TRUE(runEventLoopUntil([&] { return names.names().contains("Next"); })) << names.names().join(" | ").toStdString();
    input_.tapKey("Escape");
    ASSERT_TRUE(runEventLoopUntil([&] { return installation_->settings().value("hasSeenWelcome") == true; }));

    waitForTrayIcon();
    const int before = shownWindows();
    openTrayMenu();
    input_.tapKey("Escape");
    ASSERT_TRUE(runEventLoopUntil([&] { return shownWindows() == before; })) << "the tray menu closes";

    startField();
    input_.tapKey("Alt_R");
    EXPECT_TRUE(runEventLoopUntil([&] { return names.names().contains("No valid audio input device found."); }))
        << names.names().join(" | ").toStdString() << "\n" << program_->lines().join('\n').toStdString();
    EXPECT_TRUE(program_->waitForLineStartingWith("AudioRecorder: Invalid input hardware format:"));

    stall.reset();
    // Its three connections (the microphone, the permission check, the cues) accepted at last.
    ASSERT_TRUE(runEventLoopUntil([&] { return soundServerClientsOf(program_->processId()) == 3; }));
    ASSERT_TRUE(program_->waitUntilReady());
    toggleDictation(testsupport::Speech("Please write hello world for me."));
    EXPECT_THAT(waitForFieldText(scriptedText), Optional(QString(scriptedText))) << program_->lines().join('\n').toStdString();
    expectClipboardBack();
}

// The first-run welcome, open when the program quits (from the tray, or by SIGTERM as at the end of
// a session): the quit is not the user's close, so the welcome shows again at the next start. A
// close by the user (Escape) is the contrast: it marks the welcome as seen.
enum class WelcomeEnd { trayQuit, sigterm, escape };

class AppEndToEndWelcomeEnd : public AppEndToEnd, public testing::WithParamInterface<WelcomeEnd> {
protected:
    // Starts the installed program and waits for its welcome window.
    void startWithWelcome()
    {
        PillWatcher names(QStringLiteral("Voxtide"));
        program_ = std::make_unique<VoxtideProcess>(*installation_);
        ASSERT_TRUE(program_->waitUntilReady()) << program_->lines().join('\n').toStdString();
        ASSERT_TRUE(runEventLoopUntil([&] { return names.names().contains("Next"); })) << names.names().join(" | ").toStdString();
    }
};

TEST_P(AppEndToEndWelcomeEnd, OnlyTheUsersCloseMarksTheWelcomeAsSeen)
{
    installation_ = std::make_unique<VoxtideInstallation>(testModel("scripted-small"), QJsonObject{});
    startWithWelcome();
    switch (GetParam()) {
    case WelcomeEnd::trayQuit:
        waitForTrayIcon();
        quitFromTray();
        break;
    case WelcomeEnd::sigterm:
        program_->signal(SIGTERM);
        break;
    case WelcomeEnd::escape:
        input_.tapKey("Escape");
        ASSERT_TRUE(runEventLoopUntil([&] { return installation_->settings().value("hasSeenWelcome") == true; }));
        program_->signal(SIGTERM);
        break;
    }
    ASSERT_TRUE(program_->waitForCleanExit()) << program_->lines().join('\n').toStdString();
    if (GetParam() == WelcomeEnd::escape) {
        EXPECT_EQ(installation_->settings().value("hasSeenWelcome"), true);
        return;
    }
    EXPECT_FALSE(installation_->settings().contains("hasSeenWelcome"));
    startWithWelcome();
}

INSTANTIATE_TEST_SUITE_P(Ends, AppEndToEndWelcomeEnd, testing::Values(WelcomeEnd::trayQuit, WelcomeEnd::sigterm, WelcomeEnd::escape),
    [](const auto& row) {
        switch (row.param) {
        case WelcomeEnd::trayQuit:
            return std::string("TrayQuit");
        case WelcomeEnd::sigterm:
            return std::string("SIGTERM");
        case WelcomeEnd::escape:
            return std::string("Escape");
        }
        return std::string();
    });

TEST_F(AppEndToEnd, QuittingWhileTheModelLoadsEndsCleanlyEveryTime)
{
    constexpr int attempts = 20;
    VoxtideInstallation installation(testModel("tiny-shaped"), {{"hasSeenWelcome", true}});
    for (int attempt = 0; attempt < attempts; ++attempt) {
        VoxtideProcess program(installation);
        ASSERT_TRUE(program.waitForLineStartingWith("WhisperContext: Loading model from"));
        program.signal(attempt % 2 == 0 ? SIGTERM : SIGINT);
        ASSERT_TRUE(program.waitForCleanExit()) << "attempt " << attempt << ": " << program.errors().toStdString();
    }
}

TEST_F(AppEndToEnd, QuittingWhileATranscriptionRunsEndsCleanly)
{
    startProgram({}, "scripted-tiny");
    startField();
    input_.tapKey("Alt_R");
    speak(testsupport::Speech("Please write hello world for me."));
    {
        // Stalled, the program finds the stop and the quit signal waiting together and takes both in
        // one go: the transcription that the stop starts still runs when the quit begins.
        const testsupport::ProcessStall stall(program_->processId());
        ASSERT_TRUE(runEventLoopUntil([&] { return program_->isStopped(); }));
        input_.tapKey("Alt_R");
        program_->signal(SIGTERM);
    }
    ASSERT_TRUE(program_->waitForCleanExit()) << program_->errors().toStdString();
}

// Super+Shift+R, the trigger key that the program holds as a passive grab of the X server, in a
// yad window under xfwm4, in each trigger mode. The grab takes the keyboard focus from yad's window
// for as long as the keys are down, and GTK tells the accessibility bus that its focused element
// lost the focus, while the program asks what has it. VOXTIDE_SHORTCUT_PRESSES sets how many
// presses the entry's test makes.
class AppEndToEndShortcut : public AppEndToEnd, public testing::WithParamInterface<const char*> {
protected:
    static constexpr int defaultPresses = 4;

    // yad's focused element as a screen reader reads it: its role and, for a text element, its text.
    struct Focused {
        std::uint32_t role = 0;
        QString text;
    };

    // Starts xfwm4, the program with the shortcut in the mode, and yad with arguments; waits until
    // yad's window is in front and an element of it has the focus.
    void startInYad(const QStringList& arguments)
    {
        ASSERT_TRUE(bus_.has_value()) << "the accessibility bus";
        ASSERT_TRUE(programs_.startWindowManager(QStringLiteral("xfwm4"), {QStringLiteral("--sm-client-disable")}));
        startProgram({{"triggerKey", "cmdShiftR"}, {"triggerMode", GetParam()}});
        yad_ = &programs_.start(QStringLiteral("yad"), arguments);
        ASSERT_TRUE(runEventLoopUntil([] { return testsupport::activeWindowIs(QStringLiteral("Yad")); },
            testsupport::DesktopPrograms::startLimit));
        ASSERT_TRUE(runEventLoopUntil([&] { return focusedInYad().has_value(); }, testsupport::DesktopPrograms::startLimit));
    }
    // Asked straight over D-Bus: libatspi in this process takes the programs' focus events in the
    // middle of its own questions and can wait on itself there. None while nothing has the focus.
    std::optional<Focused> focusedInYad()
    {
        const auto applications = bus_->applications();
        if (!applications)
            return std::nullopt;
        for (const platform::AtspiBus::Object& application : *applications)
            if (bus_->processId(application.service) == yad_->processId())
                return focusedBelow(application, 0);
        return std::nullopt;
    }
    std::optional<Focused> focusedBelow(const platform::AtspiBus::Object& node, int depth)
    {
        if (const auto states = bus_->states(node); states && ((*states >> ATSPI_STATE_FOCUSED) & 1U) != 0) {
            Focused focused {bus_->role(node).value_or(0), {}};
            if (bus_->hasTextInterface(node).value_or(false)) {
                QDBusMessage request = QDBusMessage::createMethodCall(node.service, node.path, "org.a11y.atspi.Text", "GetText");
                request.setArguments({0, -1});
                focused.text = bus_->connection().call(request).arguments().value(0).toString();
            }
            return focused;
        }
        // yad's windows are shallow; this stops a tree that points back at itself.
        if (depth > 32)
            return std::nullopt;
        for (const platform::AtspiBus::Object& child : bus_->children(node).value_or(std::vector<platform::AtspiBus::Object> {}))
            if (std::optional<Focused> focused = focusedBelow(child, depth + 1))
                return focused;
        return std::nullopt;
    }
    bool isToggleMode() const { return std::string_view(GetParam()) == "toggle"; }
    // A user's hand is slower than the program: a press, even a tap, holds the keys down until the
    // program has acted on it.
    void press()
    {
        for (const char* key : {"Super_L", "Shift_L", "r"})
            input_.pressKey(key);
    }
    void release()
    {
        for (const char* key : {"r", "Shift_L", "Super_L"})
            input_.releaseKey(key);
    }
    // What came of a press: true when a dictation listens, false when the program refused it (a
    // refusal line more than refusalsBefore); none when neither happened.
    std::optional<bool> outcome(qsizetype refusalsBefore) const
    {
        std::optional<bool> started;
        runEventLoopUntil([&] {
            if (program_->lines().count(ignoredTriggerLine) > refusalsBefore)
                started = false;
            else if (!testsupport::recordStreams().isEmpty())
                started = true;
            return started.has_value();
        });
        return started;
    }

    std::optional<platform::AtspiBus> bus_ = platform::AtspiBus::connect();
    testsupport::DesktopPrograms programs_;
    QProcess* yad_ = nullptr;
};

TEST_P(AppEndToEndShortcut, EveryPressInAGtkEntryStartsADictationThatLandsThere)
{
    const int presses = qEnvironmentVariableIsSet("VOXTIDE_SHORTCUT_PRESSES") ? qEnvironmentVariableIntValue("VOXTIDE_SHORTCUT_PRESSES")
                                                                               : defaultPresses;
    startInYad({QStringLiteral("--entry"), QStringLiteral("--title=Entry")});
    const testsupport::Speech speech("Hello world.");
    int accepted = 0;
    for (int i = 0; i < presses; ++i) {
        waitForRecordStreamsToEnd();
        const qsizetype refusals = program_->lines().count(ignoredTriggerLine);
        press();
        const std::optional<bool> started = outcome(refusals);
        ASSERT_TRUE(started.has_value()) << "press " << i << ": neither a dictation nor a refusal\n"
                                         << program_->lines().join('\n').toStdString();
        if (isToggleMode() || !*started)
            release();
        if (!*started)
            continue;
        ++accepted;
        ASSERT_TRUE(speech.playInto(testsupport::micSink()));
        if (isToggleMode())
            press();
        release();
        std::optional<Focused> entry;
        EXPECT_TRUE(runEventLoopUntil([&] {
            entry = focusedInYad();
            return entry && entry->text.count(scriptedText) == accepted;
        }, textLimit)) << "press " << i << ": the entry holds \"" << (entry ? entry->text.toStdString() : "") << "\"\n"
                       << program_->lines().join('\n').toStdString();
    }
    std::cout << "Super+Shift+R in a GTK entry under xfwm4, " << GetParam() << " mode: " << accepted << " of " << presses
              << " presses started a dictation\n";
    RecordProperty("acceptedPresses", accepted);
    EXPECT_EQ(accepted, presses) << program_->lines().join('\n').toStdString();
}

// A focused button is no text input: the shortcut is refused there, press after press.
TEST_P(AppEndToEndShortcut, APressOnAFocusedGtkButtonIsRefused)
{
    startInYad({QStringLiteral("--text=Continue?"), QStringLiteral("--button=Continue:0")});
    const std::optional<Focused> focused = focusedInYad();
    ASSERT_TRUE(focused.has_value());
    ASSERT_EQ(focused->role, std::uint32_t {ATSPI_ROLE_PUSH_BUTTON});
    for (int i = 0; i < 2; ++i) {
        const qsizetype refusals = program_->lines().count(ignoredTriggerLine);
        press();
        EXPECT_EQ(outcome(refusals), std::optional(false)) << "press " << i << "\n" << program_->lines().join('\n').toStdString();
        release();
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, AppEndToEndShortcut, testing::Values("hold", "toggle"),
    [](const auto& row) { return std::string(row.param); });

TEST_F(AppEndToEnd, SoakManyDictationsInARow)
{
    const int count = qEnvironmentVariableIsSet("VOXTIDE_SOAK_COUNT") ? qEnvironmentVariableIntValue("VOXTIDE_SOAK_COUNT") : defaultSoakCount;
    startProgram({}, "scripted-small");
    startField();
    PillWatcher pill(QStringLiteral("Voxtide"));
    const testsupport::Speech speech("Hello world.");
    long firstResident = 0;
    for (int i = 0; i < count; ++i) {
        toggleDictation(speech);
        std::optional<QString> text;
        ASSERT_TRUE(runEventLoopUntil([&] {
            text = field_.text();
            return text && text->count(scriptedText) == i + 1;
        }, std::chrono::seconds(30))) << "dictation " << i << ": " << text.value_or("none").toStdString() << "\n"
                                                << program_->lines().join('\n').toStdString() << "\npill: "
                                                << pill.names().join(" | ").toStdString() << "\nrecording: "
                                                << !testsupport::recordStreams().isEmpty();
        expectClipboardBack();
        if (i == 0)
            firstResident = program_->residentKiB();
    }
    ASSERT_TRUE(program_->isRunning());
    const long growth = program_->residentKiB() - firstResident;
    RecordProperty("residentGrowthKiB", static_cast<int>(growth));
    std::cout << "Resident memory growth over " << count << " dictations: " << growth << " KiB\n";
}

} // namespace
