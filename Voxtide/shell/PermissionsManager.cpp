/*
 * Checks Accessibility through the platform trust service and publishes two flags on a later turn
 * of the GUI thread's event loop, and runs the repair through the console, tool runner, trust and
 * URL opener services. Every check queues a publish that sets both flags, and each flag emits its
 * change signal only when its value differs.
 */
#include "Voxtide/shell/PermissionsManager.h"

#include "Voxtide/platform/AccessibilityTrust.h"
#include "Voxtide/platform/Console.h"
#include "Voxtide/platform/PlatformService.h"
#include "Voxtide/platform/ToolRunner.h"
#include "Voxtide/platform/UrlOpener.h"
#include "Voxtide/platform/UserDefaults.h"

#include <QGuiApplication>
#include <QUrl>

using platform::Service;

namespace {

constexpr auto fallbackBundleIdentifier = "com.voxtide.quillfern-scribe";
constexpr auto resetTool = "/usr/bin/tccutil";
constexpr auto accessibilityPane = "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

// The program's identity towards the desktop: its application id.
QString bundleIdentifier()
{
    const QString identifier = QGuiApplication::desktopFileName();
    // An unset desktop file name falls back to a fixed identifier, so the reset always names an
    // identifier.
    return identifier.isEmpty() ? QString(fallbackBundleIdentifier) : identifier;
}

} // namespace

PermissionsManager& PermissionsManager::shared()
{
    static PermissionsManager manager;
    return manager;
}

PermissionsManager::PermissionsManager()
{
    checkAccessibilityStatus();
}

bool PermissionsManager::isAccessibilityFullyWorking()
{
    auto& trust = Service<platform::AccessibilityTrust>::get();
    // Both must pass: trust without a working key-event tap still counts as not working.
    return trust.isProcessTrusted(false) && trust.probeKeyEventTap();
}

bool PermissionsManager::checkAccessibilityStatus()
{
    const bool isWorking = isAccessibilityFullyWorking();
    // Published on a later turn even on the GUI thread; dropped if the manager is gone by then.
    QMetaObject::invokeMethod(this, [this, isWorking] { publish(isWorking); }, Qt::QueuedConnection);
    return isWorking;
}

void PermissionsManager::refreshPermissionStatus()
{
    checkAccessibilityStatus();
}

void PermissionsManager::fixBrokenPermissions()
{
    const QString identifier = bundleIdentifier();
    platform::Console::printLine(("PermissionsManager: Resetting TCC Accessibility for bundle ID: " + identifier).toStdString());
    const auto status = Service<platform::ToolRunner>::get().run(resetTool, { "reset", "Accessibility", identifier });
    // A run that could not start gives an error text, and a run that did gives its exit code,
    // which is only logged, not judged.
    if (status)
        platform::Console::printLine("PermissionsManager: tccutil reset completed with exit code: " + std::to_string(*status));
    else
        platform::Console::printLine(("PermissionsManager: Failed to execute tccutil reset: " + status.error()).toStdString());
    // The remaining steps run whatever the reset's outcome.
    Service<platform::AccessibilityTrust>::get().isProcessTrusted(true);
    Service<platform::UrlOpener>::get().openURL(QUrl(accessibilityPane));
    checkAccessibilityStatus();
}

void PermissionsManager::publish(bool isWorking)
{
    auto& defaults = platform::UserDefaults::standard();
    setAccessibilityWorking(isWorking);
    if (isWorking) {
        defaults.set(previouslyGrantedKey, true);
        setPermissionBroken(false);
    } else {
        // Broken only when the key was stored earlier: a failing check after a past success sets
        // it, and a failing check before any success leaves it false.
        setPermissionBroken(defaults.boolValue(previouslyGrantedKey).value_or(false));
    }
}

void PermissionsManager::setAccessibilityWorking(bool value)
{
    // Equal values return early, so the constructor's first publish of false emits nothing.
    if (value == isAccessibilityWorking_)
        return;
    isAccessibilityWorking_ = value;
    emit isAccessibilityWorkingChanged(value);
}

void PermissionsManager::setPermissionBroken(bool value)
{
    if (value == isPermissionBroken_)
        return;
    isPermissionBroken_ = value;
    emit isPermissionBrokenChanged(value);
}
