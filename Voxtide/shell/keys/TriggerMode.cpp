/*
 * Converts the trigger mode to and from its stored text; any text but "hold", including a missing
 * value defaulted to "toggle", yields toggle.
 */
#include "Voxtide/shell/keys/TriggerMode.h"

#include "Voxtide/platform/UserDefaults.h"

namespace triggermode {

QString rawValue(TriggerMode mode)
{
    return mode == TriggerMode::hold ? "hold" : "toggle";
}

TriggerMode fromRawValue(const QString& text)
{
    return text == "hold" ? TriggerMode::hold : TriggerMode::toggle;
}

TriggerMode stored()
{
    return fromRawValue(platform::UserDefaults::standard().string(settingsKey).value_or("toggle"));
}

} // namespace triggermode
