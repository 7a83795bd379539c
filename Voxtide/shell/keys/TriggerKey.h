#pragma once

#include <QString>
#include <array>
#include <optional>

// The key that starts and stops dictation. Stored in the settings under "triggerKey" as its raw
// value; an unknown or missing value reads as rightOption.
enum class TriggerKey { rightOption, fn, rightCommand, cmdShiftR };

namespace triggerkey {

inline constexpr auto settingsKey = "triggerKey";
inline constexpr std::array allCases { TriggerKey::rightOption, TriggerKey::fn, TriggerKey::rightCommand, TriggerKey::cmdShiftR };

QString rawValue(TriggerKey key);
// An exact, case-sensitive match of a raw value; none for any other text.
std::optional<TriggerKey> fromRawValue(const QString& text);
// How the tray menu titles show the key.
QString symbol(TriggerKey key);
// How the settings menu, the welcome pages and the keycaps name the key.
QString label(TriggerKey key);
// The stored key, rightOption when none or an unknown one is stored.
TriggerKey stored();

} // namespace triggerkey
