#pragma once

#include "Voxtide/platform/GlobalHotKeys.h"
#include "Voxtide/platform/ModifierFlagsMonitor.h"
#include "Voxtide/shell/keys/HotKeyManagerDelegate.h"

#include <QObject>
#include <memory>
#include <optional>

// Turns key activity anywhere on the desktop into trigger-down and trigger-up calls for
// dictation, and Command-comma into a request to open the settings window. The Function, right
// Option and right Command keys are watched as modifier changes; Command-Shift-R (while it is the
// trigger key) and Command-comma (for the whole run) are hot keys. The trigger mode decides
// whether an edge starts or stops; a start is refused while no text input has the focus, unless
// the user turned that rule off.
//
// Threads: GUI thread only.
class HotKeyManager : public QObject {
    Q_OBJECT
public:
    static constexpr std::uint32_t dictationHotKeyID = 1;
    static constexpr std::uint32_t settingsHotKeyID = 2;

    explicit HotKeyManager(std::weak_ptr<HotKeyManagerDelegate> delegate);
    ~HotKeyManager() override;

    void startMonitoring();
    void stopMonitoring();
    // Puts handleHotKeyEvent on the hot keys' events, unless it is there already.
    void installHotKeyHandler();
    void registerHotKeys();
    void unregisterHotKeys();
    // The answer to "triggerSettingsDidChange".
    void settingsDidChange();

    void handleFlagsChanged(const platform::ModifierFlagsMonitor::Event& event);
    // userData is the manager. Answers a status code.
    static std::int32_t handleHotKeyEvent(const platform::GlobalHotKeys::Event* event, void* userData);
    void handleTrigger(bool isDown, bool isToggleMode);

    // Whether the focused element takes text; true whenever the focus cannot be looked at.
    static bool isTextInputFocused();
    // Asks for trust (showing the desktop's request where there is one) and, when trusted,
    // refreshes the published permission state on a later turn of the event loop.
    static bool checkAccessibility(bool prompt);

    // Mirror of the dictation controller's flag, written only by it.
    bool isRecording = false;

private:
    void gatedStart();

    std::weak_ptr<HotKeyManagerDelegate> delegate_;
    std::optional<platform::ModifierFlagsMonitor::Token> globalFlagsMonitor_;
    std::optional<platform::ModifierFlagsMonitor::Token> localFlagsMonitor_;
    std::optional<platform::GlobalHotKeys::Ref> carbonHandlerRef_;
    std::optional<platform::GlobalHotKeys::Ref> dictationHotKeyRef_;
    std::optional<platform::GlobalHotKeys::Ref> settingsHotKeyRef_;
    bool wasFnDown_ = false;
    bool wasRightOptionDown_ = false;
    bool wasRightCommandDown_ = false;
};
