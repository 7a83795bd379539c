#include "Voxtide/platform/linux/PulseAudioSource.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <limits>

namespace platform {
namespace {

// A switch of the default input reports a server change and, when the old source goes, a stream
// loss within a few milliseconds: one notice goes out once the server has been quiet this long.
constexpr pa_usec_t configurationSettleTime = 50 * PA_USEC_PER_MSEC;

constexpr char applicationName[] = "Voxtide";
constexpr char streamName[] = "Voxtide microphone";

template <class Owner>
Owner& owner(void* self)
{
    return *static_cast<Owner*>(self);
}

} // namespace

class PulseAudioSource::Lock {
public:
    explicit Lock(pa_threaded_mainloop* loop)
        : mainloop(loop)
    {
        pa_threaded_mainloop_lock(mainloop);
    }
    ~Lock() { pa_threaded_mainloop_unlock(mainloop); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    pa_threaded_mainloop* mainloop;
};

PulseAudioSource::PulseAudioSource(SamplesHandler samplesHandler, ChangeHandler changeHandler)
    : onSamples(std::move(samplesHandler))
    , onChange(std::move(changeHandler))
    , mainloop(pa_threaded_mainloop_new())
{
    pa_threaded_mainloop_set_name(mainloop, "Voxtide sound");
    pa_threaded_mainloop_start(mainloop);
}

PulseAudioSource::~PulseAudioSource()
{
    {
        Lock lock(mainloop);
        closeStream();
        disconnect();
    }
    pa_threaded_mainloop_stop(mainloop);
    pa_threaded_mainloop_free(mainloop);
}

std::expected<void, std::string> PulseAudioSource::connect()
{
    if (context != nullptr && pa_context_get_state(context) == PA_CONTEXT_READY)
        return {};
    disconnect();
    context = pa_context_new(pa_threaded_mainloop_get_api(mainloop), applicationName);
    pa_context_set_state_callback(context, [](pa_context*, void* self) {
        pa_threaded_mainloop_signal(owner<PulseAudioSource>(self).mainloop, 0);
    }, this);
    // The server address comes from the environment and client.conf, as for every client.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_READY)
                break;
            if (!PA_CONTEXT_IS_GOOD(state))
                break;
            pa_threaded_mainloop_wait(mainloop);
        }
    }
    if (pa_context_get_state(context) != PA_CONTEXT_READY) {
        std::string reason = pa_strerror(pa_context_errno(context));
        disconnect();
        return std::unexpected(std::move(reason));
    }
    pa_context_set_subscribe_callback(context, [](pa_context*, pa_subscription_event_type_t event, uint32_t, void* self) {
        const auto facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER)
            owner<PulseAudioSource>(self).defaultSourceMayHaveChanged();
    }, this);
    pa_operation_unref(pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr));
    knownDefaultSource = queryDefaultSourceName();
    return {};
}

void PulseAudioSource::disconnect()
{
    if (settleTimer != nullptr) {
        pa_threaded_mainloop_get_api(mainloop)->time_free(settleTimer);
        settleTimer = nullptr;
    }
    if (context == nullptr)
        return;
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
}

void PulseAudioSource::waitFor(pa_operation* operation)
{
    if (operation == nullptr)
        return;
    // The answer's callback signals; a lost connection cancels the operation and signals too.
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        pa_threaded_mainloop_wait(mainloop);
    pa_operation_unref(operation);
}

std::string PulseAudioSource::queryDefaultSourceName()
{
    struct Query {
        PulseAudioSource* self;
        std::string name;
    } query{this, {}};
    waitFor(pa_context_get_server_info(context, [](pa_context*, const pa_server_info* info, void* data) {
        Query& answer = owner<Query>(data);
        if (info != nullptr && info->default_source_name != nullptr)
            answer.name = info->default_source_name;
        pa_threaded_mainloop_signal(answer.self->mainloop, 0);
    }, &query));
    return query.name;
}

AudioFormat PulseAudioSource::querySourceFormat(const std::string& name)
{
    struct Query {
        PulseAudioSource* self;
        AudioFormat format;
    } query{this, {}};
    waitFor(pa_context_get_source_info_by_name(context, name.c_str(), [](pa_context*, const pa_source_info* info, int, void* data) {
        Query& answer = owner<Query>(data);
        if (info != nullptr)
            answer.format = AudioFormat{static_cast<double>(info->sample_spec.rate), info->sample_spec.channels};
        pa_threaded_mainloop_signal(answer.self->mainloop, 0);
    }, &query));
    return query.format;
}

AudioFormat PulseAudioSource::defaultSourceFormat()
{
    return probeDefaultSource().value_or(AudioFormat{});
}

std::expected<AudioFormat, std::string> PulseAudioSource::probeDefaultSource()
{
    Lock lock(mainloop);
    if (auto connected = connect(); !connected)
        return std::unexpected(std::move(connected.error()));
    const std::string name = queryDefaultSourceName();
    if (name.empty())
        return AudioFormat{};
    const AudioFormat format = querySourceFormat(name);
    if (format.isValid())
        sourceName = name;
    return format;
}

void PulseAudioSource::defaultSourceMayHaveChanged()
{
    // On the event thread: ask without waiting; the answer arrives on this thread too.
    pa_operation* operation = pa_context_get_server_info(context, [](pa_context*, const pa_server_info* info, void* self) {
        PulseAudioSource& source = owner<PulseAudioSource>(self);
        if (info == nullptr || info->default_source_name == nullptr || source.knownDefaultSource == info->default_source_name)
            return;
        source.knownDefaultSource = info->default_source_name;
        source.scheduleChange();
    }, this);
    if (operation != nullptr)
        pa_operation_unref(operation);
}

void PulseAudioSource::scheduleChange()
{
    const pa_usec_t due = pa_rtclock_now() + configurationSettleTime;
    if (settleTimer != nullptr) {
        pa_context_rttime_restart(context, settleTimer, due);
        return;
    }
    settleTimer = pa_context_rttime_new(context, due, [](pa_mainloop_api* api, pa_time_event* event, const timeval*, void* self) {
        PulseAudioSource& source = owner<PulseAudioSource>(self);
        api->time_free(event);
        source.settleTimer = nullptr;
        source.onChange();
    }, this);
}

std::expected<void, std::string> PulseAudioSource::open(const AudioFormat& format, std::size_t framesPerFragment)
{
    Lock lock(mainloop);
    closeStream();
    if (auto connected = connect(); !connected)
        return connected;
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(format.sampleRate),
        static_cast<uint8_t>(format.channelCount)};
    if (!format.isValid() || format.channelCount > static_cast<int>(PA_CHANNELS_MAX) || !pa_sample_spec_valid(&spec))
        return std::unexpected(std::string(pa_strerror(PA_ERR_INVALID)));
    stream = pa_stream_new(context, streamName, &spec, nullptr);
    if (stream == nullptr)
        return std::unexpected(std::string(pa_strerror(pa_context_errno(context))));
    isStreamReady = false;
    pa_stream_set_state_callback(stream, [](pa_stream* changed, void* self) {
        PulseAudioSource& source = owner<PulseAudioSource>(self);
        pa_threaded_mainloop_signal(source.mainloop, 0);
        // A stream that was recording and failed lost its source (it may not move elsewhere).
        if (source.isStreamReady && !PA_STREAM_IS_GOOD(pa_stream_get_state(changed))) {
            source.isStreamReady = false;
            source.scheduleChange();
        }
    }, this);
    pa_stream_set_read_callback(stream, [](pa_stream* recording, std::size_t, void* self) {
        PulseAudioSource& source = owner<PulseAudioSource>(self);
        const void* data = nullptr;
        std::size_t bytes = 0;
        while (pa_stream_peek(recording, &data, &bytes) == 0 && bytes > 0) {
            // A hole (no data) is skipped; the stream never has one while the source runs.
            if (data != nullptr)
                source.onSamples(std::span(static_cast<const float*>(data), bytes / sizeof(float)));
            pa_stream_drop(recording);
        }
    }, this);
    const pa_buffer_attr attributes{
        .maxlength = std::numeric_limits<uint32_t>::max(),
        .tlength = std::numeric_limits<uint32_t>::max(),
        .prebuf = std::numeric_limits<uint32_t>::max(),
        .minreq = std::numeric_limits<uint32_t>::max(),
        .fragsize = static_cast<uint32_t>(framesPerFragment * pa_frame_size(&spec)),
    };
    // Pinned to the source: a change of the default or the source's loss reaches the owner, which
    // restarts on the new default in its format, instead of the server moving the stream silently.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(stream, sourceName.empty() ? nullptr : sourceName.c_str(), &attributes, flags) >= 0) {
        for (;;) {
            const pa_stream_state_t state = pa_stream_get_state(stream);
            if (state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state))
                break;
            pa_threaded_mainloop_wait(mainloop);
        }
    }
    if (pa_stream_get_state(stream) != PA_STREAM_READY) {
        std::string reason = pa_strerror(pa_context_errno(context));
        closeStream();
        return std::unexpected(std::move(reason));
    }
    isStreamReady = true;
    return {};
}

void PulseAudioSource::closeStream()
{
    if (stream == nullptr)
        return;
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    stream = nullptr;
    isStreamReady = false;
}

void PulseAudioSource::close()
{
    Lock lock(mainloop);
    closeStream();
}

bool PulseAudioSource::isOpen() const
{
    Lock lock(mainloop);
    return stream != nullptr;
}

} // namespace platform
