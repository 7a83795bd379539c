#pragma once

#include "Voxtide/engine/WhisperTranscriber.h"
#include "Voxtide/shell/keys/HotKeyManager.h"
#include "Voxtide/shell/keys/HotKeyManagerDelegate.h"
#include "Voxtide/shell/keys/VoxtideEscapeTap.h"

#include <QIcon>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

class FloatingPillController;
class HostWindow;
class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

// The application's frame and the driver of every dictation, for the life of the process:
// start-up and quit, the tray icon and its menu, the settings and welcome windows, and the
// dictation controller (start, stop, cancel, the result, the live level, the cues and the tray
// image). A transcription result is applied only if no dictation was started and none was
// cancelled since the stop that produced it; dictationGeneration carries that rule.
//
// Threads: GUI thread only, except preloadSelectedModel().
class AppDelegate final : public QObject, public HotKeyManagerDelegate, public std::enable_shared_from_this<AppDelegate> {
    Q_OBJECT
public:
    using SettingsViewFactory = std::function<QWidget*()>;
    using WelcomeViewFactory = std::function<QWidget*(std::function<void()> onClose)>;

    static constexpr std::chrono::milliseconds audioMeteringInterval {33};
    static constexpr int fixBrokenPermissionsTag = 9999;
    static constexpr int welcomeWidth = 560;
    static constexpr int welcomeHeight = 440;
    static constexpr auto hasSeenWelcomeKey = "hasSeenWelcome";
    static constexpr auto noTrayLine = "No system tray found: Voxtide runs without its tray icon. Press Super+, to open its settings.";

    // The views of the two windows come from these, made anew each time a window opens.
    static std::shared_ptr<AppDelegate> create(SettingsViewFactory makeSettingsView, WelcomeViewFactory makeWelcomeView);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();
    void applicationWillTerminate();

    void toggleRecording();
    void startRecording() override;
    void stopRecording() override;
    void cancelDictation();
    // failure: with no text, what the pill says instead of hiding (no usable speech model).
    void handleTranscriptionResult(const std::optional<std::string>& text, std::int64_t generation,
        const std::optional<std::string>& failure = std::nullopt);
    void updateAudioLevel();
    void playFeedbackSound(const QString& name);
    void updateStatusIcon(bool isRecording);
    const QIcon& idleIcon();
    void wireCallbacks();

    void setupStatusItem();
    void menuWillOpen(QMenu* menu);
    void fixBrokenPermissionsAction();
    void openSettingsWindow() override;
    void showWelcomeWindow();
    void closeWelcomeWindow();
    void windowWillClose(HostWindow* window);
    // On a thread of its own: loads the selected model so the first dictation does not wait.
    // Keeps pathsTaken once it has read which model that is.
    static void preloadSelectedModel(std::promise<void> pathsTaken);

    // Made on first use, kept for the life of the process.
    HotKeyManager& hotKeyManager();
    VoxtideEscapeTap& escapeTap() { return escapeTap_; }

    bool isRecording() const { return isRecording_; }
    std::int64_t dictationGeneration() const { return dictationGeneration_; }
    const QTimer* audioMeteringTimer() const { return audioMeteringTimer_.get(); }
    QSystemTrayIcon* statusItem() const { return statusItem_.get(); }
    QMenu* statusMenu() const { return statusMenu_.get(); }
    HostWindow* settingsWindow() const { return settingsWindowController_.get(); }
    HostWindow* welcomeWindow() const { return welcomeWindowController_.get(); }

protected:
    // Sees the application's quit before Qt closes the windows for it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppDelegate(SettingsViewFactory makeSettingsView, WelcomeViewFactory makeWelcomeView);

    static QString startTitle(const QString& symbol);
    static bool isSettingOff(const char* key);
    void addMenuEntries(QMenu& menu);

    std::unique_ptr<QSystemTrayIcon> statusItem_;
    std::unique_ptr<QMenu> statusMenu_;
    QIcon idleIcon_;
    bool idleIconIsDark_ = false;
    bool isRecording_ = false;
    // The application is quitting: the windows it closes now are not closed by the user.
    bool isTerminating_ = false;
    WhisperTranscriber whisperTranscriber_;
    std::unique_ptr<HotKeyManager> hotKeyManager_;
    FloatingPillController& pillController_;
    VoxtideEscapeTap escapeTap_;
    std::unique_ptr<QTimer> audioMeteringTimer_;
    std::int64_t dictationGeneration_ = 0;
    std::unique_ptr<HostWindow> settingsWindowController_;
    std::unique_ptr<HostWindow> welcomeWindowController_;

    SettingsViewFactory makeSettingsView_;
    WelcomeViewFactory makeWelcomeView_;
    QAction* toggleAction_ = nullptr;
    // Ready once the preload has read the settings store.
    std::future<void> preloadPathsTaken_;
};
