#pragma once

#include "Voxtide/platform/AudioBuffer.h"
#include "Voxtide/platform/AudioFormat.h"

#include <cstddef>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct soxr;

// Converts captured buffers to mono at another rate with one streaming libsoxr resampler, whose
// filter state carries from one buffer to the next, so a recording converts as one signal. Of
// several channels the first is kept (channels are dropped, not mixed, so a silent second
// channel cannot halve the level).
//
// Threads: one thread at a time per converter.
class AudioConverter {
public:
    // A converter from `from` to `to` (which must be mono); none when the formats cannot be converted.
    static std::unique_ptr<AudioConverter> make(const platform::AudioFormat& from, const platform::AudioFormat& to);
    ~AudioConverter();

    AudioConverter(const AudioConverter&) = delete;
    AudioConverter& operator=(const AudioConverter&) = delete;

    // Converts buffer (in the `from` format) into output, at most output.size() frames; answers the
    // number of frames written, or the resampler's error. Frames the resampler still holds come out
    // with the next buffer.
    std::expected<std::size_t, std::string> convert(const platform::AudioBuffer& buffer, std::span<float> output);

private:
    struct Deleter {
        void operator()(soxr* resampler) const;
    };

    AudioConverter(std::unique_ptr<soxr, Deleter> madeResampler, int channels);

    std::unique_ptr<soxr, Deleter> resampler;
    const int inputChannels;
    std::vector<float> firstChannel; // scratch for the kept channel of a multi-channel buffer
};
