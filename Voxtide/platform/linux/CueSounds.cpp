#include "Voxtide/platform/linux/CueSounds.h"

#include "Voxtide/platform/ApplicationResources.h"

#include <array>
#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>
#include <sndfile.hh>

namespace platform {
namespace {

constexpr std::array cueNames {"Pop", "Tink"};
constexpr char streamName[] = "Voxtide cue";

} // namespace

CueSounds::CueSounds()
    : server_("Voxtide cues", {})
{
    for (const char* name : cueNames) {
        const auto file = ApplicationResources::url(QString::fromLatin1(name), QStringLiteral("wav"));
        if (!file)
            continue;
        SndfileHandle sound(file->string());
        if (sound.error() != SF_ERR_NO_ERROR || sound.frames() <= 0 || sound.channels() <= 0)
            continue;
        Cue cue {sound.samplerate(), sound.channels(), {}};
        cue.samples.resize(static_cast<qsizetype>(sound.frames() * sound.channels() * sizeof(short)));
        const sf_count_t read = sound.readf(reinterpret_cast<short*>(cue.samples.data()), sound.frames());
        cue.samples.resize(static_cast<qsizetype>(read * sound.channels() * sizeof(short)));
        if (!cue.samples.isEmpty())
            cues_.emplace(QString::fromLatin1(name), std::move(cue));
    }
    // Connected at start-up, not at the first cue.
    PulseConnection::Lock lock(server_);
    server_.begin();
}

CueSounds::~CueSounds()
{
    PulseConnection::Lock lock(server_);
    while (!playing_.empty())
        finish(playing_.begin());
}

bool CueSounds::play(const QString& name)
{
    const auto found = cues_.find(name);
    if (found == cues_.end())
        return false;
    const Cue& cue = found->second;
    PulseConnection::Lock lock(server_);
    pa_context* context = server_.readyNow();
    if (context == nullptr) {
        // A server that went away is asked again for the next cue.
        server_.begin();
        return true;
    }
    const pa_sample_spec spec {PA_SAMPLE_S16NE, static_cast<uint32_t>(cue.sampleRate), static_cast<uint8_t>(cue.channelCount)};
    if (!pa_sample_spec_valid(&spec))
        return true;
    pa_stream* stream = pa_stream_new(context, streamName, &spec, nullptr);
    if (stream == nullptr)
        return true;
    const auto playing = playing_.insert(playing_.end(), Playing {this, {}, cue.samples, stream, nullptr, false});
    playing->self = playing;
    // Everything happens on the event thread from here: the samples go out once the stream is
    // ready, and the stream closes once the server has played them.
    pa_stream_set_state_callback(stream, &CueSounds::streamChanged, &*playing);
    // A stream that a stalled server starts later would sound late: it is not heard.
    playing->lateness = pa_context_rttime_new(context, pa_rtclock_now() + std::chrono::microseconds(PulseConnection::answerLimit).count(),
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* data) { static_cast<Playing*>(data)->isLate = true; }, &*playing);
    if (pa_stream_connect_playback(stream, nullptr, nullptr, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0)
        finish(playing);
    return true;
}

void CueSounds::streamChanged(pa_stream* stream, void* data)
{
    Playing& playing = *static_cast<Playing*>(data);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (!PA_STREAM_IS_GOOD(state)) {
        playing.owner->finish(playing.self);
        return;
    }
    if (state != PA_STREAM_READY)
        return;
    if (!playing.isLate) {
        pa_stream_write(stream, playing.samples.constData(), static_cast<std::size_t>(playing.samples.size()), nullptr, 0, PA_SEEK_RELATIVE);
        // The drain also starts a stream that holds less than the server waits for before it plays.
        pa_operation* draining = pa_stream_drain(stream, [](pa_stream* drained, int, void*) { pa_stream_disconnect(drained); }, nullptr);
        if (draining != nullptr) {
            pa_operation_unref(draining);
            return;
        }
    }
    pa_stream_disconnect(stream);
}

void CueSounds::finish(std::list<Playing>::iterator playing)
{
    pa_stream_set_state_callback(playing->stream, nullptr, nullptr);
    pa_stream_disconnect(playing->stream);
    pa_stream_unref(playing->stream);
    if (playing->lateness != nullptr)
        server_.api()->time_free(playing->lateness);
    playing_.erase(playing);
}

} // namespace platform
