/*
 * Renders an audio format as a diagnostic line; {:g} prints 48000.0 as 48000, and a single channel
 * leaves out "interleaved".
 */
#include "Voxtide/platform/AudioFormat.h"

#include <format>

namespace platform {

std::string AudioFormat::description() const
{
    return std::format("<{} ch, {:g} Hz, Float32{}>", channelCount, sampleRate, channelCount > 1 ? ", interleaved" : "");
}

} // namespace platform
