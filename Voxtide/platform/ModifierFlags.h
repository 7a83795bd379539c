#pragma once

#include <cstdint>

namespace platform {

// Key codes and modifier-flag masks in the terms the program's logic uses everywhere (the
// device-independent values of the Mac keyboard); each platform translates its own key events
// into them.
namespace keycode {
inline constexpr std::uint16_t r = 15;
inline constexpr std::uint16_t comma = 43;
inline constexpr std::uint16_t escape = 53;
inline constexpr std::uint16_t rightCommand = 54;
inline constexpr std::uint16_t command = 55;
inline constexpr std::uint16_t shift = 56;
inline constexpr std::uint16_t option = 58;
inline constexpr std::uint16_t control = 59;
inline constexpr std::uint16_t rightShift = 60;
inline constexpr std::uint16_t rightOption = 61;
inline constexpr std::uint16_t rightControl = 62;
inline constexpr std::uint16_t function = 63;
} // namespace keycode

namespace modifierflag {
inline constexpr std::uint64_t capsLock = 0x10000;
inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t option = 0x80000;
inline constexpr std::uint64_t command = 0x100000;
inline constexpr std::uint64_t function = 0x800000;
} // namespace modifierflag

} // namespace platform
