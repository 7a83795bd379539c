/*
 * Records float samples from the PulseAudio default input and reports when that input changes. On
 * each connection the object subscribes to server events and remembers the default source name; a
 * different name on a later answer, or a recording stream that fails, arms a settle timer whose
 * expiry calls onChange once. probeDefaultSource asks synchronously for the default source and its
 * format and remembers the name, which open then pins its record stream to. Public methods take
 * PulseConnection::Lock, while the callbacks and the timer run on the connection's event thread.
 */
#include "Voxtide/platform/linux/PulseAudioSource.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <limits>

namespace platform {
namespace {

// A switch of the default input reports a server change and, when the old source goes, a stream
// loss within a few milliseconds: one notice goes out once the server has been quiet this long.
constexpr pa_usec_t configurationSettleTime = 50 * PA_USEC_PER_MSEC;

constexpr char streamName[] = "Voxtide microphone";

// Casts a callback's user data back; the pointer passed with each callback must be an object of
// exactly this type, such as this or a local Query.
template <class Owner>
Owner& owner(void* self)
{
    return *static_cast<Owner*>(self);
}

// Lets go of an operation whose answer is handled by its callback alone.
void forget(pa_operation* operation)
{
    if (operation != nullptr)
        pa_operation_unref(operation);
}

} // namespace

PulseAudioSource::PulseAudioSource(SamplesHandler samplesHandler, ChangeHandler changeHandler)
    : onSamples(std::move(samplesHandler))
    , onChange(std::move(changeHandler))
    , server("Voxtide sound", [this](pa_context* context) { connected(context); })
{
}

PulseAudioSource::~PulseAudioSource()
{
    // Taken before closing so no callback on the event thread runs against this object while its
    // stream and timer go.
    PulseConnection::Lock lock(server);
    closeStream();
    // Only a pending timer is freed; an expired one has already freed itself and cleared the
    // pointer.
    if (settleTimer != nullptr)
        server.api()->time_free(settleTimer);
}

void PulseAudioSource::connected(pa_context* context)
{
    pa_context_set_subscribe_callback(context, [](pa_context* changed, pa_subscription_event_type_t event, uint32_t, void* self) {
        if ((event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SERVER)
            owner<PulseAudioSource>(self).askDefaultSource(changed);
    }, this);
    // The subscription's own result is not awaited; events start arriving through the callback
    // above.
    forget(pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr));
    // The first answer on this connection is what later answers are compared with.
    knowsDefaultSource = false;
    askDefaultSource(context);
}

void PulseAudioSource::askDefaultSource(pa_context* context)
{
    // On the event thread: ask without waiting; the answer arrives on this thread too.
    forget(pa_context_get_server_info(context, [](pa_context* answering, const pa_server_info* info, void* self) {
        PulseAudioSource& source = owner<PulseAudioSource>(self);
        // A failed query, or a server with no default source, leaves the remembered name as it
        // was.
        if (info == nullptr || info->default_source_name == nullptr)
            return;
        // Example: remembered "a" and answered "b" schedule a change; an answer of "a" again, or
        // any first answer, only records.
        const bool isChange = source.knowsDefaultSource && source.knownDefaultSource != info->default_source_name;
        source.knownDefaultSource = info->default_source_name;
        source.knowsDefaultSource = true;
        if (isChange)
            source.scheduleChange(answering);
    }, this));
}

std::optional<std::string> PulseAudioSource::queryDefaultSourceName(pa_context* context)
{
    struct Query {
        PulseConnection* server;
        std::string name;
    } query {&server, {}};
    if (!server.waitFor(pa_context_get_server_info(context, [](pa_context*, const pa_server_info* info, void* data) {
            Query& answer = owner<Query>(data);
            if (info != nullptr && info->default_source_name != nullptr)
                answer.name = info->default_source_name;
            answer.server->signal();
        }, &query)))
        return std::nullopt;
    // Empty when the server answered without a default source; probeDefaultSource turns that into
    // an empty format.
    return query.name;
}

std::optional<AudioFormat> PulseAudioSource::querySourceFormat(pa_context* context, const std::string& name)
{
    struct Query {
        PulseConnection* server;
        AudioFormat format;
    } query {&server, {}};
    if (!server.waitFor(pa_context_get_source_info_by_name(context, name.c_str(), [](pa_context*, const pa_source_info* info, int, void* data) {
            Query& answer = owner<Query>(data);
            // A null info, such as for a source gone meanwhile, leaves the default AudioFormat,
            // which callers treat as invalid.
            if (info != nullptr)
                answer.format = AudioFormat {static_cast<double>(info->sample_spec.rate), info->sample_spec.channels};
            answer.server->signal();
        }, &query)))
        return std::nullopt;
    return query.format;
}

AudioFormat PulseAudioSource::defaultSourceFormat()
{
    // Every failure, including no answer, collapses into the default AudioFormat.
    return probeDefaultSource().value_or(AudioFormat {});
}

std::expected<AudioFormat, PulseConnection::Failure> PulseAudioSource::probeDefaultSource()
{
    // A Failure holding no value stands for a query the server never answered, as opposed to a
    // failed connection.
    constexpr std::unexpected<PulseConnection::Failure> noAnswer {std::nullopt};
    PulseConnection::Lock lock(server);
    const auto context = server.ready();
    if (!context)
        return std::unexpected(context.error());
    const std::optional<std::string> name = queryDefaultSourceName(*context);
    if (!name)
        return noAnswer;
    // No default source: an empty format, and the remembered sourceName stays.
    if (name->empty())
        return AudioFormat {};
    const std::optional<AudioFormat> format = querySourceFormat(*context, *name);
    if (!format)
        return noAnswer;
    // Only a valid format updates sourceName, so open records from the last source that probed
    // valid.
    if (format->isValid())
        sourceName = *name;
    return *format;
}

void PulseAudioSource::scheduleChange(pa_context* context)
{
    // Each event pushes the deadline 50 ms past itself: a server change at 0 ms and a stream loss
    // at 3 ms give one onChange at about 53 ms.
    const pa_usec_t due = pa_rtclock_now() + configurationSettleTime;
    if (settleTimer != nullptr) {
        pa_context_rttime_restart(context, settleTimer, due);
        return;
    }
    settleTimer = pa_context_rttime_new(context, due, [](pa_mainloop_api* api, pa_time_event* event, const timeval*, void* self) {
        PulseAudioSource& source = owner<PulseAudioSource>(self);
        // The timer frees itself and clears the pointer before onChange, so onChange may schedule
        // or close again without meeting a stale timer.
        api->time_free(event);
        source.settleTimer = nullptr;
        source.onChange();
    }, this);
}

std::expected<void, std::string> PulseAudioSource::open(const AudioFormat& format, std::size_t framesPerFragment)
{
    PulseConnection::Lock lock(server);
    // Opening again first closes any earlier stream.
    closeStream();
    const auto context = server.ready();
    if (!context)
        return std::unexpected(PulseConnection::describe(context.error()));
    const pa_sample_spec spec {PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(format.sampleRate),
        static_cast<uint8_t>(format.channelCount)};
    // Example: 40 channels exceed PA_CHANNELS_MAX and fail here as an invalid argument before any
    // stream exists.
    if (!format.isValid() || format.channelCount > static_cast<int>(PA_CHANNELS_MAX) || !pa_sample_spec_valid(&spec))
        return std::unexpected(std::string(pa_strerror(PA_ERR_INVALID)));
    stream = pa_stream_new(*context, streamName, &spec, nullptr);
    if (stream == nullptr)
        return std::unexpected(std::string(pa_strerror(pa_context_errno(*context))));
    // Kept false while connecting, so that a failure during set-up reaches the caller as an error
    // instead of scheduling a change.
    isStreamReady = false;
    pa_stream_set_state_callback(stream, [](pa_stream* changed, void* self) {
        PulseAudioSource& source = owner<PulseAudioSource>(self);
        // Wakes the waitUntil in open on every state change.
        source.server.signal();
        // A stream that was recording and failed lost its source (it may not move elsewhere).
        if (source.isStreamReady && !PA_STREAM_IS_GOOD(pa_stream_get_state(changed))) {
            source.isStreamReady = false;
            source.scheduleChange(pa_stream_get_context(changed));
        }
    }, this);
    pa_stream_set_read_callback(stream, [](pa_stream* recording, std::size_t, void* self) {
        PulseAudioSource& source = owner<PulseAudioSource>(self);
        const void* data = nullptr;
        std::size_t bytes = 0;
        // Drains every queued fragment; the span counts interleaved floats, not frames: 1024 bytes
        // of stereo are 256 floats, 128 frames.
        while (pa_stream_peek(recording, &data, &bytes) == 0 && bytes > 0) {
            // A hole (no data) is skipped; the stream never has one while the source runs.
            if (data != nullptr)
                source.onSamples(std::span(static_cast<const float*>(data), bytes / sizeof(float)));
            // Dropped also after a hole, else the next peek would return the same hole again.
            pa_stream_drop(recording);
        }
    }, this);
    // The maximum value asks the server to choose; only fragsize is set, e.g. 480 stereo float
    // frames give 480 × 8 = 3840 bytes.
    const pa_buffer_attr attributes {
        .maxlength = std::numeric_limits<uint32_t>::max(),
        .tlength = std::numeric_limits<uint32_t>::max(),
        .prebuf = std::numeric_limits<uint32_t>::max(),
        .minreq = std::numeric_limits<uint32_t>::max(),
        .fragsize = static_cast<uint32_t>(framesPerFragment * pa_frame_size(&spec)),
    };
    // Pinned to the source: a change of the default or the source's loss reaches the owner, which
    // restarts on the new default in its format, instead of the server moving the stream silently.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    // Stays true when the connect call fails at once, so the reason comes from the context's
    // error.
    bool answered = true;
    // With no remembered name the server chooses its default source.
    if (pa_stream_connect_record(stream, sourceName.empty() ? nullptr : sourceName.c_str(), &attributes, flags) >= 0) {
        answered = server.waitUntil([this] {
            const pa_stream_state_t state = pa_stream_get_state(stream);
            return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
        });
    }
    // One check covers a refused connect, a stream that failed, and no answer at all.
    if (pa_stream_get_state(stream) != PA_STREAM_READY) {
        // The stream keeps its connection alive, given up or not, until it is closed here.
        std::string reason = answered ? pa_strerror(pa_context_errno(*context)) : PulseConnection::describe(std::nullopt);
        closeStream();
        return std::unexpected(std::move(reason));
    }
    // From here on a failing stream counts as the source's loss.
    isStreamReady = true;
    return {};
}

void PulseAudioSource::closeStream()
{
    if (stream == nullptr)
        return;
    // Callbacks are detached first so the state change from disconnecting never reaches this
    // object.
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    stream = nullptr;
    isStreamReady = false;
}

void PulseAudioSource::close()
{
    PulseConnection::Lock lock(server);
    closeStream();
}

bool PulseAudioSource::isOpen() const
{
    PulseConnection::Lock lock(server);
    // A failed open closes its stream, so only a successful open makes this true.
    return stream != nullptr;
}

} // namespace platform
