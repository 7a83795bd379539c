#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace testsupport {

constexpr int sampleRate = 16000;

// A sine tone at amplitude for count samples of 16 kHz audio.
inline std::vector<float> tone(std::size_t count, float amplitude, float hertz = 440.0f)
{
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = amplitude * std::sin(2.0f * std::numbers::pi_v<float> * hertz * static_cast<float>(i) / sampleRate);
    return samples;
}

// Loud, voice-like audio (a tone under deterministic noise): passes every silence check.
inline std::vector<float> voiced(std::size_t count)
{
    std::vector<float> samples = tone(count, 0.2f, 220.0f);
    std::uint32_t state = 12345;
    for (float& sample : samples) {
        state = state * 1664525u + 1013904223u;
        sample += (static_cast<float>(state >> 8) / static_cast<float>(1u << 24) - 0.5f) * 0.1f;
    }
    return samples;
}

} // namespace testsupport
