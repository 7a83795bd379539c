/*
 * Builds a one-channel libsoxr resampler from two checked formats and feeds it one buffer at a
 * time. convert reduces a buffer to its first channel, copying into a reused scratch vector when
 * there are several, passes that to soxr_process and answers the frames produced. The resampler is
 * owned by a unique_ptr whose deleter calls soxr_delete.
 */
#include "Voxtide/engine/AudioConverter.h"

#include <soxr.h>

#include <cmath>

void AudioConverter::Deleter::operator()(soxr* resampler) const
{
    soxr_delete(resampler);
}

// The target must be mono because soxr_create below is given one channel for both sides.
std::unique_ptr<AudioConverter> AudioConverter::make(const platform::AudioFormat& from, const platform::AudioFormat& to)
{
    // libsoxr never returns for an infinite rate: such a format is refused here.
    if (!from.isValid() || !to.isValid() || to.channelCount != 1 || !std::isfinite(from.sampleRate) || !std::isfinite(to.sampleRate))
        return nullptr;
    soxr_error_t error = nullptr;
    // Defaults: interleaved 32-bit float in and out, high quality, one thread.
    soxr_t made = soxr_create(from.sampleRate, to.sampleRate, 1, &error, nullptr, nullptr, nullptr);
    if (error != nullptr || made == nullptr) {
        soxr_delete(made);
        return nullptr;
    }
    return std::unique_ptr<AudioConverter>(new AudioConverter(std::unique_ptr<soxr, Deleter>(made), from.channelCount));
}

AudioConverter::AudioConverter(std::unique_ptr<soxr, Deleter> madeResampler, int channels)
    : resampler(std::move(madeResampler))
    , inputChannels(channels)
{
}

AudioConverter::~AudioConverter() = default;

std::expected<std::size_t, std::string> AudioConverter::convert(const platform::AudioBuffer& buffer, std::span<float> output)
{
    // Integer division drops a trailing partial frame: with 2 channels and 7 samples, frames is 3
    // and the kept samples are indexes 0, 2 and 4.
    const std::size_t frames = buffer.samples.size() / static_cast<std::size_t>(inputChannels);
    std::span<const float> mono = buffer.samples.first(frames);
    if (inputChannels > 1) {
        firstChannel.resize(frames);
        for (std::size_t frame = 0; frame < frames; ++frame)
            firstChannel[frame] = buffer.samples[frame * static_cast<std::size_t>(inputChannels)];
        mono = firstChannel;
    }
    std::size_t consumed = 0;
    std::size_t produced = 0;
    if (soxr_error_t error = soxr_process(resampler.get(), mono.data(), mono.size(), &consumed, output.data(), output.size(), &produced))
        return std::unexpected(std::string(error));
    return produced;
}
