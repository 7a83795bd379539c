#include "Voxtide/engine/FloatDescription.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {
// Outside this range of magnitudes the exponent form is used.
constexpr float smallestPlain = 1e-4f;
constexpr float firstExponential = 16777216.0f; // 2^24: past it a float no longer holds every integer
} // namespace

std::string describeFloat(float value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";

    char buffer[64];
    const float magnitude = std::fabs(value);
    if (magnitude != 0.0f && (magnitude < smallestPlain || magnitude >= firstExponential)) {
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
        return {buffer, end};
    }
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, end);
    if (text.find('.') == std::string::npos)
        text += ".0";
    return text;
}
