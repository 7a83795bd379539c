#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace testsupport {

constexpr int sampleRate = 16000;

// A sine tone at amplitude for count samples of audio at rate (16 kHz unless given).
inline std::vector<float> tone(std::size_t count, float amplitude, float hertz = 440.0f, double rate = sampleRate)
{
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hertz * static_cast<double>(i) / rate));
    return samples;
}

// Interleaved frames of several channels, channel c taken from channels[c].
inline std::vector<float> interleave(const std::vector<std::vector<float>>& channels)
{
    const std::size_t frames = channels.empty() ? 0 : channels.front().size();
    std::vector<float> samples;
    samples.reserve(frames * channels.size());
    for (std::size_t frame = 0; frame < frames; ++frame)
        for (const auto& channel : channels)
            samples.push_back(channel[frame]);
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
