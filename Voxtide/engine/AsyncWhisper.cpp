#include "Voxtide/engine/AsyncWhisper.h"

#include "Voxtide/engine/WhisperParams.h"

#include "Voxtide/platform/MainQueue.h"

#include <QThreadPool>
#include <ggml-backend.h>
#include <mutex>
#include <whisper.h>

namespace {

// whisper.cpp's runs get threads of their own, kept alive between runs: a thread that has run
// before starts the next inference with its compute threads already made. Separate from Qt's global
// pool, whose threads may be the very callers that wait for a run.
QThreadPool& transcriptionQueue()
{
    // Never destroyed: at exit nothing waits for a run still going.
    static QThreadPool* queue = [] {
        auto* pool = new QThreadPool;
        pool->setExpiryTimeout(-1);
        return pool;
    }();
    return *queue;
}

} // namespace

std::string describe(AsyncWhisperError error)
{
    switch (error) {
    case AsyncWhisperError::instanceBusy:
        return "The model is busy with another transcription.";
    case AsyncWhisperError::invalidFrames:
        return "There are no audio frames to transcribe.";
    }
    return {};
}

void AsyncWhisper::ContextDeleter::operator()(whisper_context* context) const { whisper_free(context); }

AsyncWhisper::AsyncWhisper(whisper_context* context, WhisperParams& params)
    : context_(context)
    , params_(params)
{
}

AsyncWhisper::~AsyncWhisper() = default;

std::shared_ptr<AsyncWhisper> AsyncWhisper::create(const std::filesystem::path& path, WhisperParams& params)
{
    // The distribution's ggml loads its CPU backends as plug-ins; without them whisper.cpp aborts.
    static std::once_flag backendsLoaded;
    std::call_once(backendsLoaded, [] { ggml_backend_load_all(); });

    whisper_context* context = whisper_init_from_file_with_params(path.c_str(), whisper_context_default_params());
    if (context == nullptr)
        return nullptr;
    return std::shared_ptr<AsyncWhisper>(new AsyncWhisper(context, params));
}

void AsyncWhisper::transcribe(std::vector<float> frames, Completion completion)
{
    if (frames.empty()) {
        completion(std::unexpected(AsyncWhisperError::invalidFrames));
        return;
    }
    if (inProgress_.exchange(true)) {
        completion(std::unexpected(AsyncWhisperError::instanceBusy));
        return;
    }
    // The worker keeps the model alive until its segments are delivered, even if it is replaced.
    transcriptionQueue().start([self = shared_from_this(), frames = std::move(frames), completion = std::move(completion)]() mutable {
        std::vector<WhisperSegment> segments = self->run(frames);
        // Dropped when the program is quitting: nobody is left to take the segments.
        platform::MainQueue::post([self, segments = std::move(segments), completion = std::move(completion)]() mutable {
            self->inProgress_ = false;
            completion(std::move(segments));
        });
    });
}

std::vector<WhisperSegment> AsyncWhisper::run(const std::vector<float>& frames)
{
    whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    params_.copyTo(params);
    // A failed run reports the segments whisper.cpp holds afterwards (normally none).
    whisper_full(context_.get(), params, frames.data(), static_cast<int>(frames.size()));

    std::vector<WhisperSegment> segments;
    const int count = whisper_full_n_segments(context_.get());
    segments.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        // Segment times come in hundredths of a second.
        segments.push_back({
            .text = whisper_full_get_segment_text(context_.get(), index),
            .startTimeMs = whisper_full_get_segment_t0(context_.get(), index) * 10,
            .endTimeMs = whisper_full_get_segment_t1(context_.get(), index) * 10,
        });
    }
    return segments;
}
