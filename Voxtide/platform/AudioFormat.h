#pragma once

#include <string>

namespace platform {

// The layout of captured audio: 32-bit float samples, channels interleaved frame by frame.
struct AudioFormat {
    double sampleRate = 0;
    int channelCount = 0;

    // A device format is usable with a rate above 0 and at least one channel.
    bool isValid() const { return sampleRate > 0 && channelCount > 0; }
    // As the diagnostics print it: "<2 ch, 48000 Hz, Float32, interleaved>", "<1 ch, 16000 Hz, Float32>".
    std::string description() const;

    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

} // namespace platform
