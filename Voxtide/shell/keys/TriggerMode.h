#pragma once

#include <QString>
#include <array>

// Whether the trigger key is held while speaking or tapped to start and again to finish. Stored
// in the settings under "triggerMode"; anything but exactly "hold", or nothing, reads as toggle.
enum class TriggerMode { hold, toggle };

namespace triggermode {

inline constexpr auto settingsKey = "triggerMode";
inline constexpr std::array allCases { TriggerMode::hold, TriggerMode::toggle };

QString rawValue(TriggerMode mode);
TriggerMode fromRawValue(const QString& text);
// The stored mode, read afresh at every call.
TriggerMode stored();

} // namespace triggermode
