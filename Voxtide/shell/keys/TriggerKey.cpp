/*
 * Maps each trigger key to the raw value kept in the settings and to its two display texts, and
 * reads the stored key back. fromRawValue searches allCases through rawValue, so the two
 * directions cannot drift apart. stored falls back twice: to "rightOption" when nothing is stored,
 * and to TriggerKey::rightOption when the stored text matches no key.
 */
#include "Voxtide/shell/keys/TriggerKey.h"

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
        return "Right Alt";
    case TriggerKey::fn:
        return "Fn";
    case TriggerKey::rightCommand:
        return "Right Super";
    case TriggerKey::cmdShiftR:
        return "Super+Shift+R";
    }
    return {};
}

QString label(TriggerKey key)
{
    switch (key) {
    case TriggerKey::rightOption:
        return "right Alt";
    case TriggerKey::fn:
        return "Fn";
    case TriggerKey::rightCommand:
        return "right Super";
    case TriggerKey::cmdShiftR:
        return "Super+Shift+R";
    }
    return {};
}

TriggerKey stored()
{
    // For example, a stored "RightOption" differs in case, matches nothing and reads as
    // rightOption.
    return fromRawValue(platform::UserDefaults::standard().string(settingsKey).value_or("rightOption")).value_or(TriggerKey::rightOption);
}

} // namespace triggerkey
