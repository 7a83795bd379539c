/*
 * Turns global keys into dictation starts and stops. Modifier-only triggers (fn, right command,
 * right option) arrive through two modifier-flag monitors, one for other applications and one for
 * this one; the command-shift-R trigger and the command-comma settings key come as registered hot
 * keys through one event handler. Both paths end in handleTrigger, which asks the delegate to
 * stop, or passes a start through gatedStart, which can refuse it when no text input has the
 * focus. A trigger-settings notification re-registers the hot keys after the stored trigger key
 * changes.
 */
#include "Voxtide/shell/keys/HotKeyManager.h"

#include "Voxtide/platform/AccessibilityTrust.h"
#include "Voxtide/platform/Console.h"
#include "Voxtide/platform/FocusedElement.h"
#include "Voxtide/platform/ModifierFlags.h"
#include "Voxtide/platform/PlatformService.h"
#include "Voxtide/platform/UserDefaults.h"
#include "Voxtide/shell/hud/FloatingPillController.h"
#include "Voxtide/shell/NotificationCenter.h"
#include "Voxtide/shell/PermissionsManager.h"
#include "Voxtide/shell/keys/TriggerKey.h"
#include "Voxtide/shell/keys/TriggerMode.h"

#include <QPointer>
#include <QSet>

using platform::GlobalHotKeys;
using platform::ModifierFlagsMonitor;
using platform::Service;

namespace {

// Packs four characters into one 32-bit code, the first in the highest byte.
constexpr std::uint32_t fourCharCode(const char (&code)[5])
{
    return static_cast<std::uint32_t>(code[0]) << 24 | static_cast<std::uint32_t>(code[1]) << 16
        | static_cast<std::uint32_t>(code[2]) << 8 | static_cast<std::uint32_t>(code[3]);
}

constexpr GlobalHotKeys::HotKeyID dictationHotKey { fourCharCode("QSDI"), HotKeyManager::dictationHotKeyID };
constexpr GlobalHotKeys::HotKeyID settingsHotKey { fourCharCode("QSSE"), HotKeyManager::settingsHotKeyID };

// The user default that turns the text-input rule on or off, read in gatedStart.
constexpr auto onlyInTextInputKey = "onlyInTextInput";

bool isToggleMode()
{
    // Every stored mode other than hold counts as toggle.
    return triggermode::stored() != TriggerMode::hold;
}

} // namespace

HotKeyManager::HotKeyManager(std::weak_ptr<HotKeyManagerDelegate> delegate)
    : delegate_(std::move(delegate))
{
    connect(&NotificationCenter::defaultCenter(), &NotificationCenter::posted, this, [this](const QString& name) {
        // Other notifications are ignored.
        if (name == NotificationCenter::triggerSettingsDidChange)
            settingsDidChange();
    });
}

HotKeyManager::~HotKeyManager()
{
    // Monitors and hot keys are removed here so no callback reaches a destroyed manager through
    // the services.
    stopMonitoring();
    unregisterHotKeys();
}

void HotKeyManager::startMonitoring()
{
    // Removing old monitors first means a second call leaves exactly one pair.
    stopMonitoring();
    auto& monitor = Service<ModifierFlagsMonitor>::get();
    // The QPointer lets a late event find the manager gone and be dropped.
    const QPointer<HotKeyManager> manager(this);
    const auto handler = [manager](const ModifierFlagsMonitor::Event& event) {
        if (manager)
            manager->handleFlagsChanged(event);
    };
    globalFlagsMonitor_ = monitor.addMonitor(ModifierFlagsMonitor::Scope::otherApplications, handler);
    localFlagsMonitor_ = monitor.addMonitor(ModifierFlagsMonitor::Scope::thisApplication, handler);
}

void HotKeyManager::stopMonitoring()
{
    auto& monitor = Service<ModifierFlagsMonitor>::get();
    for (auto* token : { &globalFlagsMonitor_, &localFlagsMonitor_ }) {
        if (*token)
            monitor.removeMonitor(**token);
        token->reset();
    }
}

void HotKeyManager::installHotKeyHandler()
{
    // At most one handler is installed; later calls return here.
    if (carbonHandlerRef_)
        return;
    carbonHandlerRef_ = Service<GlobalHotKeys>::get().installEventHandler(
        [this](const GlobalHotKeys::Event& event) { return handleHotKeyEvent(&event, this); });
}

void HotKeyManager::registerHotKeys()
{
    const TriggerKey key = triggerkey::stored();
    auto& hotKeys = Service<GlobalHotKeys>::get();
    // The dictation key is removed on every call, so switching away from command-shift-R leaves
    // none registered.
    if (dictationHotKeyRef_) {
        hotKeys.unregisterHotKey(*dictationHotKeyRef_);
        dictationHotKeyRef_.reset();
    }
    if (key == TriggerKey::cmdShiftR)
        dictationHotKeyRef_ = hotKeys.registerHotKey(platform::keycode::r, GlobalHotKeys::commandKey | GlobalHotKeys::shiftKey, dictationHotKey);
    // The settings key is registered once and kept across setting changes.
    if (!settingsHotKeyRef_)
        settingsHotKeyRef_ = hotKeys.registerHotKey(platform::keycode::comma, GlobalHotKeys::commandKey, settingsHotKey);
}

void HotKeyManager::unregisterHotKeys()
{
    auto& hotKeys = Service<GlobalHotKeys>::get();
    for (auto* hotKey : { &dictationHotKeyRef_, &settingsHotKeyRef_ }) {
        if (*hotKey)
            hotKeys.unregisterHotKey(**hotKey);
        hotKey->reset();
    }
    // The event handler is removed too, so installHotKeyHandler installs it again afterwards.
    if (carbonHandlerRef_)
        hotKeys.removeEventHandler(*carbonHandlerRef_);
    carbonHandlerRef_.reset();
}

void HotKeyManager::settingsDidChange()
{
    registerHotKeys();
}

void HotKeyManager::handleFlagsChanged(const ModifierFlagsMonitor::Event& event)
{
    bool pressed = false;
    bool* memory = nullptr;
    switch (triggerkey::stored()) {
    case TriggerKey::fn:
        // fn is taken from the flags of any modifier change, without checking the key code.
        pressed = (event.flags & platform::modifierflag::function) != 0;
        memory = &wasFnDown_;
        break;
    case TriggerKey::rightCommand:
        // Right command and right option act only on their own key's events, so the left keys
        // never trigger.
        if (event.keyCode != platform::keycode::rightCommand)
            return;
        pressed = (event.flags & platform::modifierflag::command) != 0;
        memory = &wasRightCommandDown_;
        break;
    case TriggerKey::rightOption:
        if (event.keyCode != platform::keycode::rightOption)
            return;
        pressed = (event.flags & platform::modifierflag::option) != 0;
        memory = &wasRightOptionDown_;
        break;
    case TriggerKey::cmdShiftR:
        // That trigger comes through the hot-key handler instead.
        return;
    }
    // memory holds the key's last seen state; a repeated event with the same state does nothing,
    // so only real press and release edges reach handleTrigger.
    if (pressed == *memory)
        return;
    *memory = pressed;
    handleTrigger(pressed, isToggleMode());
}

std::int32_t HotKeyManager::handleHotKeyEvent(const GlobalHotKeys::Event* event, void* userData)
{
    // Missing arguments and an event without a readable hot-key id are reported back as errors
    // rather than handled.
    if (event == nullptr || userData == nullptr)
        return GlobalHotKeys::parameterError;
    if (!event->hotKeyID)
        return event->hotKeyID.error();
    auto* manager = static_cast<HotKeyManager*>(userData);
    const bool isPressed = event->kind == GlobalHotKeys::EventKind::pressed;
    switch (event->hotKeyID->id) {
    case settingsHotKeyID:
        if (!isPressed)
            return GlobalHotKeys::eventNotHandled;
        // Queued onto the manager's thread; with manager as the context object, Qt drops the call
        // if the manager is destroyed first.
        QMetaObject::invokeMethod(manager, [manager] {
            if (const auto delegate = manager->delegate_.lock())
                delegate->openSettingsWindow();
        }, Qt::QueuedConnection);
        return GlobalHotKeys::noError;
    case dictationHotKeyID:
        // The mode is read when the key event arrives, not when the queued call runs.
        QMetaObject::invokeMethod(manager, [manager, isPressed, toggle = isToggleMode()] {
            manager->handleTrigger(isPressed, toggle);
        }, Qt::QueuedConnection);
        return GlobalHotKeys::noError;
    // Unknown ids are left to other handlers.
    default:
        return GlobalHotKeys::eventNotHandled;
    }
}

void HotKeyManager::handleTrigger(bool isDown, bool isToggleMode)
{
    // Toggle mode stops on a press while recording; hold mode stops on a release while recording.
    // A press when not recording starts in either mode, and a release when not recording does
    // nothing.
    const bool stops = isToggleMode ? isDown && isRecording : !isDown && isRecording;
    const bool starts = isDown && !isRecording;
    if (stops) {
        if (const auto delegate = delegate_.lock())
            delegate->stopRecording();
    } else if (starts) {
        gatedStart();
    }
}

void HotKeyManager::gatedStart()
{
    // Only a stored Boolean false turns the rule off.
    const bool ruleIsOff = platform::UserDefaults::standard().boolValue(onlyInTextInputKey) == std::optional(false);
    if (ruleIsOff || isTextInputFocused()) {
        if (const auto delegate = delegate_.lock())
            delegate->startRecording();
        return;
    }
    // The refused start is logged and shown on the pill as an error.
    platform::Console::printLine("Ignored trigger: No text input currently focused.");
    FloatingPillController::shared().showError("No text field focused");
}

bool HotKeyManager::isTextInputFocused()
{
    // Without trust, or without a way to watch keys, nothing can be looked at: let the start through.
    if (!PermissionsManager::isAccessibilityFullyWorking())
        return true;
    const auto element = Service<platform::FocusedElement>::get().describe();
    // A failed lookup lets the start through only when the service itself is unavailable; any
    // other failure refuses it.
    if (!element)
        return element.error() == platform::FocusedElement::Failure::serviceUnavailable;
    static const QSet<QString> textRoles { "AXTextField", "AXTextArea", "AXComboBox", "AXSearchField" };
    // The element counts as text input by its role, or by having a selected text range, an
    // insertion point line number or a settable value; an unknown settable state counts as not
    // settable.
    return textRoles.contains(element->role) || element->hasSelectedTextRange || element->hasInsertionPointLineNumber
        || element->isValueSettable.value_or(false);
}

bool HotKeyManager::checkAccessibility(bool prompt)
{
    // prompt is passed on so the platform may ask the user for trust.
    const bool trusted = Service<platform::AccessibilityTrust>::get().isProcessTrusted(prompt);
    if (trusted) {
        // When trusted, the permissions manager's status is refreshed later on its own thread
        // rather than inside this call.
        QMetaObject::invokeMethod(&PermissionsManager::shared(), [] { PermissionsManager::shared().checkAccessibilityStatus(); },
            Qt::QueuedConnection);
    }
    return trusted;
}
