#pragma once

#include "Voxtide/platform/AudioFormat.h"
#include "Voxtide/platform/linux/PulseConnection.h"

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>

struct pa_context;
struct pa_stream;
struct pa_time_event;

namespace platform {

// The sound server's default source through libpulse (PulseAudio, or PipeWire's PulseAudio
// service): its format, one record stream at a time in 32-bit float, and a watch for a change of
// the default source or the loss of the source being recorded, from its first use on. It waits for
// a server that does not answer no longer than PulseConnection allows.
//
// Threads: the public methods may be called from any thread but the library's event thread, and
// wait for the server's answer. The two handlers run on the library's event thread with its lock
// held: they must return quickly and must not call back into this object.
class PulseAudioSource {
public:
    using SamplesHandler = std::function<void(std::span<const float> interleavedSamples)>;
    using ChangeHandler = std::function<void()>;

    PulseAudioSource(SamplesHandler onSamples, ChangeHandler onChange);
    ~PulseAudioSource();

    PulseAudioSource(const PulseAudioSource&) = delete;
    PulseAudioSource& operator=(const PulseAudioSource&) = delete;

    // The default source's own format, remembered as the source that open() records; invalid when
    // there is no server or no source, or the server does not answer.
    AudioFormat defaultSourceFormat();
    // As defaultSourceFormat(), but tells a server that refuses this client (its reason) or does not
    // answer (no reason) from one without a source (an invalid format).
    std::expected<AudioFormat, PulseConnection::Failure> probeDefaultSource();
    // Starts recording the remembered source (else the server's default) in format, asking for
    // fragments of framesPerFragment frames. Answers the server's reason on failure.
    std::expected<void, std::string> open(const AudioFormat& format, std::size_t framesPerFragment);
    // Ends the recording; the server drops the stream.
    void close();
    bool isOpen() const;

private:
    void connected(pa_context* context);
    void askDefaultSource(pa_context* context);
    std::optional<std::string> queryDefaultSourceName(pa_context* context);
    std::optional<AudioFormat> querySourceFormat(pa_context* context, const std::string& name);
    void closeStream();
    void scheduleChange(pa_context* context);

    const SamplesHandler onSamples;
    const ChangeHandler onChange;
    // The members below are touched only with the connection's lock held.
    pa_stream* stream = nullptr;
    bool isStreamReady = false;       // the open stream reached the ready state (a later failure is a loss)
    std::string sourceName;           // the source open() records
    std::string knownDefaultSource;   // the server's default source as last seen
    bool knowsDefaultSource = false;  // the connection has told the default source once
    pa_time_event* settleTimer = nullptr;
    // Last: its event thread ends before the members above go.
    PulseConnection server;
};

} // namespace platform
