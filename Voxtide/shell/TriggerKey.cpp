/*
 * Maps each trigger key to the text it is stored as and the symbol it is shown with, and reads the
 * chosen key from user defaults.
 */
#include "Voxtide/shell/TriggerKey.h"

#include "Voxtide/platform/UserDefaults.h"

namespace triggerkey {

QString rawValue(TriggerKey key)
{
    switch (key) {
    case TriggerKey::rightOption:
        return "rightOption";
    case TriggerKey::fn:
        return "fn";
    case TriggerKey::rightCommand:
        return "rightCommand";
    case TriggerKey::cmdShiftR:
        return "cmdShiftR";
    }
    return {};
}

std::optional<TriggerKey> fromRawValue(const QString& text)
{
    // Searches allCases by comparing raw values, so a text that matches no key gives nullopt.
    for (const TriggerKey key : allCases) {
        if (rawValue(key) == text)
            return key;
    }
    return std::nullopt;
}

QString symbol(TriggerKey key)
{
    switch (key) {
    case TriggerKey::rightOption:
        return QStringLiteral(u"\u2325");
    case TriggerKey::fn:
        return "fn";
    case TriggerKey::rightCommand:
        return QStringLiteral(u"\u2318");
    case TriggerKey::cmdShiftR:
        return QStringLiteral(u"\u2318\u21E7R");
    }
    return {};
}

TriggerKey stored()
{
    // A missing setting reads as rightOption, and a stored text that matches no key also falls
    // back to rightOption.
    return fromRawValue(platform::UserDefaults::standard().string(settingsKey).value_or("rightOption")).value_or(TriggerKey::rightOption);
}

} // namespace triggerkey
