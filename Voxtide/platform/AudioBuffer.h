#pragma once

#include "Voxtide/platform/AudioFormat.h"

#include <cstddef>
#include <span>

namespace platform {

// One delivered stretch of capture in format, channels interleaved. The samples belong to the
// deliverer and are valid only during the call that hands the buffer over.
struct AudioBuffer {
    AudioFormat format;
    std::span<const float> samples;

    std::size_t frameCount() const
    {
        return format.channelCount > 0 ? samples.size() / static_cast<std::size_t>(format.channelCount) : 0;
    }
};

} // namespace platform
