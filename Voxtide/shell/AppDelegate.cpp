#include "Voxtide/shell/AppDelegate.h"

#include "Voxtide/engine/AudioRecorder.h"
#include "Voxtide/engine/DictationActivity.h"
#include "Voxtide/engine/TextInjector.h"
#include "Voxtide/engine/WhisperContext.h"
#include "Voxtide/models/ModelManager.h"
#include "Voxtide/platform/Console.h"
#include "Voxtide/platform/DesktopAppearance.h"
#include "Voxtide/platform/NamedSounds.h"
#include "Voxtide/platform/PlatformService.h"
#include "Voxtide/platform/UserDefaults.h"
#include "Voxtide/shell/HostWindow.h"
#include "Voxtide/shell/PermissionsManager.h"
#include "Voxtide/shell/TrayIdleIcon.h"
#include "Voxtide/shell/hud/FloatingPillController.h"
#include "Voxtide/shell/keys/TriggerKey.h"
#include "Voxtide/shell/keys/TriggerMode.h"
#include "Voxtide/toolkit/VoxtideMenuBarIcon.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWindow>
#include <thread>

using platform::Console;
using platform::Service;
using Phase = VoxtideHUDInteraction::Phase;

namespace {

constexpr auto onlyInTextInputKey = "onlyInTextInput";
constexpr auto playAudioFeedbackKey = "playAudioFeedback";

bool isDarkPanel()
{
    return Service<platform::DesktopAppearance>::get().isDark();
}

} // namespace

std::shared_ptr<AppDelegate> AppDelegate::create(SettingsViewFactory makeSettingsView, WelcomeViewFactory makeWelcomeView)
{
    return std::shared_ptr<AppDelegate>(new AppDelegate(std::move(makeSettingsView), std::move(makeWelcomeView)));
}

AppDelegate::AppDelegate(SettingsViewFactory makeSettingsView, WelcomeViewFactory makeWelcomeView)
    : pillController_(FloatingPillController::shared())
    , makeSettingsView_(std::move(makeSettingsView))
    , makeWelcomeView_(std::move(makeWelcomeView))
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

AppDelegate::~AppDelegate()
{
    // The preload reads the settings store, which need not outlive this delegate (a test's does
    // not); the load that follows touches only what lasts as long as the process.
    if (preloadPathsTaken_.valid())
        preloadPathsTaken_.wait();
}

HotKeyManager& AppDelegate::hotKeyManager()
{
    if (!hotKeyManager_)
        hotKeyManager_ = std::make_unique<HotKeyManager>(weak_from_this());
    return *hotKeyManager_;
}

// Start-up and quit

void AppDelegate::applicationDidFinishLaunching()
{
    setupStatusItem();
    hotKeyManager().startMonitoring();
    hotKeyManager().installHotKeyHandler();
    hotKeyManager().registerHotKeys();
    if (!PermissionsManager::shared().checkAccessibilityStatus()) {
        Console::printLine("Accessibility permission not working yet. Prompting user...");
        HotKeyManager::checkAccessibility(true);
    }
    // Posting alerts and sounds needs no permission on a Linux desktop: nothing to ask here.
    wireCallbacks();
    if (platform::UserDefaults::standard().boolValue(hasSeenWelcomeKey) != true)
        showWelcomeWindow();
    // Loading the model can take seconds: it happens off the GUI thread, and nothing waits for it.
    std::promise<void> pathsTaken;
    preloadPathsTaken_ = pathsTaken.get_future();
    std::thread(&AppDelegate::preloadSelectedModel, std::move(pathsTaken)).detach();
}

void AppDelegate::applicationWillTerminate()
{
    // The quit is over for the user at once: no window stays on the screen while the clipboard is
    // handed on, and a transcription that ends meanwhile shows and pastes nothing.
    if (statusItem_)
        statusItem_->hide();
    for (QWindow* window : QGuiApplication::topLevelWindows())
        window->hide();
    ++dictationGeneration_;
    hotKeyManager().stopMonitoring();
    hotKeyManager().unregisterHotKeys();
    // The clipboard goes to a clipboard manager as the application goes: the user's, not dictated
    // text that still waits for its reader.
    TextInjector::shared().finishNow();
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // Qt closes every window when the application quits; the quit leaves the windows to the
    // process's end, so such a close must not count as the user's.
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance())
        isTerminating_ = true;
    return QObject::eventFilter(watched, event);
}

void AppDelegate::preloadSelectedModel(std::promise<void> pathsTaken)
{
    const std::optional<std::filesystem::path> modelFile = ModelManager::shared().currentModelPaths().first;
    pathsTaken.set_value();
    if (modelFile)
        WhisperContext::shared().preloadAndLock(*modelFile);
}

// The dictation controller

void AppDelegate::toggleRecording()
{
    if (isRecording_) {
        stopRecording();
        return;
    }
    if (isSettingOff(onlyInTextInputKey) || HotKeyManager::isTextInputFocused()) {
        startRecording();
        return;
    }
    Console::printLine("Cannot start recording: No text input field focused.");
    pillController_.showError(QStringLiteral("No text field focused"));
}

void AppDelegate::startRecording()
{
    if (isRecording_)
        return;
    if (!whisperTranscriber_.startRecording()) {
        pillController_.showError(QString::fromStdString(whisperTranscriber_.lastError().value_or("Could not start recording")));
        return;
    }
    isRecording_ = true;
    ++dictationGeneration_;
    DictationActivity::shared().setIsRecording(true);
    hotKeyManager().isRecording = true;
    playFeedbackSound(QStringLiteral("Pop"));
    updateStatusIcon(true);
    pillController_.interaction().setIsToggleMode(triggermode::stored() != TriggerMode::hold);
    pillController_.interaction().setPhase(Phase::listening);
    escapeTap_.setArmed(true);
    pillController_.showListening();
    audioMeteringTimer_ = std::make_unique<QTimer>();
    audioMeteringTimer_->setInterval(audioMeteringInterval);
    connect(audioMeteringTimer_.get(), &QTimer::timeout, this, &AppDelegate::updateAudioLevel);
    audioMeteringTimer_->start();
}

void AppDelegate::stopRecording()
{
    if (!isRecording_)
        return;
    isRecording_ = false;
    DictationActivity::shared().setIsRecording(false);
    hotKeyManager().isRecording = false;
    playFeedbackSound(QStringLiteral("Tink"));
    updateStatusIcon(false);
    audioMeteringTimer_.reset();
    pillController_.interaction().setPhase(Phase::transcribing);
    pillController_.showTranscribing();
    const std::int64_t generation = dictationGeneration_;
    whisperTranscriber_.stopRecordingAndTranscribe([weak = QPointer(this), generation](std::optional<std::string> text,
                                                       std::optional<std::string> failure) {
        if (!weak)
            return;
        // Applied on a later turn of the event loop, never inside the completion.
        QMetaObject::invokeMethod(
            weak.get(),
            [weak, text = std::move(text), failure = std::move(failure), generation] {
                if (weak)
                    weak->handleTranscriptionResult(text, generation, failure);
            },
            Qt::QueuedConnection);
    });
}

void AppDelegate::cancelDictation()
{
    const Phase phase = pillController_.interaction().phase();
    if (phase == Phase::hidden)
        return;
    ++dictationGeneration_;
    if (phase == Phase::listening) {
        isRecording_ = false;
        DictationActivity::shared().setIsRecording(false);
        hotKeyManager().isRecording = false;
        audioMeteringTimer_.reset();
        AudioRecorder::shared().cancelRecording();
        updateStatusIcon(false);
    }
    pillController_.interaction().setPhase(Phase::hidden);
    escapeTap_.setArmed(false);
    pillController_.hide();
}

void AppDelegate::handleTranscriptionResult(const std::optional<std::string>& text, std::int64_t generation,
    const std::optional<std::string>& failure)
{
    if (generation != dictationGeneration_)
        return;
    pillController_.interaction().setPhase(Phase::hidden);
    escapeTap_.setArmed(false);
    if (text && !text->empty()) {
        TextInjector::shared().pasteText(*text);
        DictationActivity::shared().setLastInsertedAt(QDateTime::currentDateTimeUtc());
        pillController_.showPasted();
    } else if (failure) {
        pillController_.showError(QString::fromStdString(*failure));
    } else {
        pillController_.hide();
    }
}

void AppDelegate::updateAudioLevel()
{
    pillController_.stateHolder().setAudioLevel(AudioRecorder::audioLevel(AudioRecorder::shared().currentRMSValue()));
}

void AppDelegate::playFeedbackSound(const QString& name)
{
    if (isSettingOff(playAudioFeedbackKey))
        return;
    Service<platform::NamedSounds>::get().play(name);
}

void AppDelegate::updateStatusIcon(bool isRecording)
{
    if (!statusItem_)
        return;
    statusItem_->setIcon(isRecording ? VoxtideMenuBarIcon::recordingIcon() : idleIcon());
}

const QIcon& AppDelegate::idleIcon()
{
    // Drawn once per panel shade: every drawing renders the artwork anew, and Qt's pixmap cache
    // keeps each rendering.
    const bool isDark = isDarkPanel();
    if (idleIcon_.isNull() || idleIconIsDark_ != isDark) {
        idleIcon_ = TrayIdleIcon::make(TrayIdleIcon::textColour(isDark));
        idleIconIsDark_ = isDark;
    }
    return idleIcon_;
}

void AppDelegate::wireCallbacks()
{
    VoxtideHUDInteraction& interaction = pillController_.interaction();
    const QPointer<AppDelegate> weak(this);
    interaction.onFinish = [weak] {
        if (weak)
            weak->stopRecording();
    };
    interaction.onCancel = [weak] {
        if (weak)
            weak->cancelDictation();
    };
    // Escape cancels at once while listening and while transcribing; only a click on the pill
    // waits for the cancel to be armed.
    escapeTap_.onEscape = [weak] {
        if (!weak)
            return;
        VoxtideHUDInteraction& current = weak->pillController_.interaction();
        if (current.phase() != Phase::hidden)
            current.onCancel();
    };
    escapeTap_.install();
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            escapeTap_.install();
    });
}

bool AppDelegate::isSettingOff(const char* key)
{
    // Only a stored Boolean false turns such a setting off.
    return platform::UserDefaults::standard().boolValue(QString::fromLatin1(key)) == false;
}

// The tray icon and its menu

QString AppDelegate::startTitle(const QString& symbol)
{
    return QStringLiteral("Start Dictation (%1)").arg(symbol);
}

void AppDelegate::setupStatusItem()
{
    statusItem_ = std::make_unique<QSystemTrayIcon>();
    statusItem_->setToolTip(QStringLiteral("Voxtide"));
    updateStatusIcon(false);
    connect(&Service<platform::DesktopAppearance>::get(), &platform::DesktopAppearance::changed, this, [this] {
        if (!isRecording_)
            updateStatusIcon(false);
    });
    statusMenu_ = std::make_unique<QMenu>();
    connect(statusMenu_.get(), &QMenu::aboutToShow, this, [this] { menuWillOpen(statusMenu_.get()); });
    addMenuEntries(*statusMenu_);
    statusItem_->setContextMenu(statusMenu_.get());
    // A click on the icon opens the menu too, as it does in a menu bar. A click that follows the
    // previous one within the double-click interval (the menu opened and closed again quickly) comes
    // only as a double click, so that opens it as well.
    connect(statusItem_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            statusMenu_->popup(QCursor::pos());
    });
    statusItem_->show();
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        Console::printLine(noTrayLine);
}

void AppDelegate::addMenuEntries(QMenu& menu)
{
    // The shortcuts are global hot keys and show in the titles; the entries carry none.
    toggleAction_ = menu.addAction(startTitle(triggerkey::symbol(triggerkey::stored())), this, &AppDelegate::toggleRecording);
    menu.addAction(QStringLiteral("Settings... (Super+,)"), this, &AppDelegate::openSettingsWindow);
    menu.addAction(QStringLiteral("Show welcome"), this, &AppDelegate::showWelcomeWindow);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Quit"), qApp, &QCoreApplication::quit);
}

void AppDelegate::menuWillOpen(QMenu* menu)
{
    const QString symbol = triggerkey::symbol(triggerkey::stored());
    toggleAction_->setText(isRecording_ ? QStringLiteral("Stop Dictation (%1)").arg(symbol) : startTitle(symbol));
    PermissionsManager::shared().checkAccessibilityStatus();
    for (QAction* action : menu->actions()) {
        if (action->data() == fixBrokenPermissionsTag) {
            menu->removeAction(action);
            action->deleteLater();
        }
    }
    if (PermissionsManager::shared().isPermissionBroken()) {
        auto* fix = new QAction(QStringLiteral("Fix Broken Permissions"), menu);
        fix->setData(fixBrokenPermissionsTag);
        connect(fix, &QAction::triggered, this, &AppDelegate::fixBrokenPermissionsAction);
        menu->insertAction(menu->actions().value(1), fix);
    }
}

void AppDelegate::fixBrokenPermissionsAction()
{
    PermissionsManager::shared().fixBrokenPermissions();
}

// The windows

void AppDelegate::openSettingsWindow()
{
    if (settingsWindowController_ && settingsWindowController_->isVisible()) {
        settingsWindowController_->makeKeyAndOrderFront();
        return;
    }
    auto window = std::make_unique<HostWindow>(makeSettingsView_(), QStringLiteral("Settings"));
    connect(window.get(), &HostWindow::willClose, this, &AppDelegate::windowWillClose);
    window->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->geometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    settingsWindowController_ = std::move(window);
    settingsWindowController_->makeKeyAndOrderFront();
}

void AppDelegate::showWelcomeWindow()
{
    if (welcomeWindowController_ && welcomeWindowController_->isVisible()) {
        welcomeWindowController_->makeKeyAndOrderFront();
        return;
    }
    const QPointer<AppDelegate> weak(this);
    auto window = std::make_unique<HostWindow>(makeWelcomeView_([weak] {
        if (weak)
            weak->closeWelcomeWindow();
    }),
        QString());
    connect(window.get(), &HostWindow::willClose, this, &AppDelegate::windowWillClose);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().constFirst();
    if (screen) {
        const QRect visible = screen->availableGeometry();
        const int midX = visible.x() + visible.width() / 2;
        const int midY = visible.y() + visible.height() / 2;
        window->setGeometry(midX - welcomeWidth / 2, midY - welcomeHeight / 2, welcomeWidth, welcomeHeight);
    } else {
        window->resize(welcomeWidth, welcomeHeight);
    }
    welcomeWindowController_ = std::move(window);
    welcomeWindowController_->makeKeyAndOrderFront();
}

void AppDelegate::closeWelcomeWindow()
{
    if (welcomeWindowController_)
        welcomeWindowController_->close();
}

void AppDelegate::windowWillClose(HostWindow* window)
{
    // The window is in the middle of closing: it goes once its close has finished.
    if (settingsWindowController_.get() == window)
        settingsWindowController_.release()->deleteLater();
    if (welcomeWindowController_.get() == window) {
        welcomeWindowController_.release()->deleteLater();
        // Only a close by the user (or by the view's own action) ends the first-run welcome.
        if (!isTerminating_)
            platform::UserDefaults::standard().set(hasSeenWelcomeKey, true);
    }
}
