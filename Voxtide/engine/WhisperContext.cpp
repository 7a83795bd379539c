/*
 * Holds one whisper.cpp model per context and reloads it only when a different path is asked for
 * or none is held, with a page-aligned copy of the file's bytes locked in RAM beside it.
 * transcribe first rejects short or quiet audio, then loads or reuses the model and reapplies the
 * fixed parameters under the mutex, and runs inference outside it, waiting on a promise that
 * AsyncWhisper's callback fulfils. A GUI-thread timer, posted after construction, re-advises the
 * pinned copy every minute for as long as the context lives. A file whisper.cpp refused is
 * remembered by size and modification time and skipped until either changes.
 */
#include "Voxtide/engine/WhisperContext.h"

#include "Voxtide/engine/AsyncWhisper.h"
#include "Voxtide/engine/FloatDescription.h"
#include "Voxtide/engine/WhisperParams.h"
#include "Voxtide/platform/Console.h"
#include "Voxtide/platform/MainQueue.h"

#include <QCoreApplication>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <format>
#include <future>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::Console;

namespace {
// Serves as both the alignment and the size granularity, because aligned_alloc needs a size that
// is a multiple of the alignment.
constexpr std::size_t pageAlignment = 4096;

const char* boolText(bool value) { return value ? "true" : "false"; }
} // namespace

// A page-aligned copy of a model file's bytes, locked in RAM when the system allows it, so the
// model's pages stay resident between dictations.
class MlockedModelBuffer {
public:
    static std::unique_ptr<MlockedModelBuffer> make(const std::filesystem::path& url);

    ~MlockedModelBuffer()
    {
        munlock(pointer, byteCount);
        std::free(pointer);
    }

    // Asks the kernel to keep the copy's pages resident; the keep-alive tick calls it each minute.
    void adviseWillNeed() const { madvise(pointer, byteCount, MADV_WILLNEED); }

    MlockedModelBuffer(const MlockedModelBuffer&) = delete;
    MlockedModelBuffer& operator=(const MlockedModelBuffer&) = delete;

private:
    MlockedModelBuffer(void* bytes, std::size_t count)
        : pointer(bytes)
        , byteCount(count)
    {
    }

    void* pointer;
    std::size_t byteCount;
};

std::unique_ptr<MlockedModelBuffer> MlockedModelBuffer::make(const std::filesystem::path& url)
{
    const int file = ::open(url.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return nullptr;
    struct stat status {};
    if (::fstat(file, &status) != 0 || status.st_size <= 0) {
        ::close(file);
        return nullptr;
    }
    const auto byteCount = static_cast<std::size_t>(status.st_size);
    // Rounds up to whole pages: a 5000-byte file gives (5000 + 4095) / 4096 * 4096 = 8192 bytes,
    // of which only the first 5000 are read, advised and locked.
    const std::size_t allocated = (byteCount + pageAlignment - 1) / pageAlignment * pageAlignment;
    // Read straight into the aligned copy: no second transient copy of a model that can be gigabytes.
    auto* bytes = static_cast<char*>(std::aligned_alloc(pageAlignment, allocated));
    if (bytes == nullptr) {
        ::close(file);
        return nullptr;
    }
    std::size_t done = 0;
    // Short reads continue from where they stopped and EINTR retries; an early end of file or
    // another error breaks out, and the size check below then frees the copy.
    while (done < byteCount) {
        const ssize_t got = ::read(file, bytes + done, byteCount - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    ::close(file);
    if (done != byteCount) {
        std::free(bytes);
        return nullptr;
    }

    madvise(bytes, byteCount, MADV_WILLNEED);
    const std::string name = url.filename().string();
    // A failed mlock is only logged: the copy is still returned, just not pinned.
    if (mlock(bytes, byteCount) == 0)
        Console::printLine(std::format("Zero-Swap: mlock succeeded for {} bytes ({}).", byteCount, name));
    else
        Console::printLine(std::format("Zero-Swap: mlock warning: errno={} ({}).", errno, name));
    return std::unique_ptr<MlockedModelBuffer>(new MlockedModelBuffer(bytes, byteCount));
}

WhisperContext& WhisperContext::shared()
{
    // Never destroyed: a preload or a transcription may still use it while the process ends.
    static const auto* const instance = new std::shared_ptr<WhisperContext>(create());
    // Owned through a shared_ptr because the keep-alive timer holds a weak_ptr to the context.
    return **instance;
}

std::shared_ptr<WhisperContext> WhisperContext::create()
{
    // weak_from_this is empty until a shared_ptr owns the object, so the timer can only be started
    // after construction.
    std::shared_ptr<WhisperContext> context(new WhisperContext());
    context->startKeepAliveTimer();
    return context;
}

WhisperContext::WhisperContext() = default;

WhisperContext::~WhisperContext()
{
    // The timer belongs to the GUI thread; its next tick finds the context gone and ends it.
}

void WhisperContext::startKeepAliveTimer()
{
    // Whatever thread makes the context, the timer ticks on the GUI thread.
    platform::MainQueue::post([weak = weak_from_this()] {
        // Fails when the context was destroyed before the posted task ran; no timer is made then.
        std::shared_ptr<WhisperContext> context = weak.lock();
        if (!context)
            return;
        // Parented to the application object, so it belongs to the GUI thread; once the context is
        // gone its next tick deletes it.
        auto* timer = new QTimer(QCoreApplication::instance());
        timer->setInterval(keepAliveIntervalMs);
        QObject::connect(timer, &QTimer::timeout, timer, [weak, timer] {
            if (std::shared_ptr<WhisperContext> alive = weak.lock())
                alive->keepAliveTick();
            else
                timer->deleteLater();
        });
        timer->start();
        context->keepAliveTimer = timer;
    });
}

void WhisperContext::keepAliveTick()
{
    // The same mutex guards loads, so lockedBuffer cannot be replaced while it is advised.
    std::scoped_lock guard(lock);
    if (lockedBuffer)
        lockedBuffer->adviseWillNeed();
}

void WhisperContext::preloadAndLock(const std::filesystem::path& modelURL)
{
    std::scoped_lock guard(lock);
    // A refused model leaves cachedWhisper empty, so every later call reaches loadModel, which
    // returns at once for the same refused file.
    if (cachedModelURL != modelURL || !cachedWhisper)
        loadModel(modelURL);
}

std::optional<WhisperContext::ModelFileVersion> WhisperContext::ModelFileVersion::of(const std::filesystem::path& path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return std::nullopt;
    const std::filesystem::file_time_type modified = std::filesystem::last_write_time(path, error);
    if (error)
        return std::nullopt;
    return ModelFileVersion{path, size, modified};
}

void WhisperContext::loadModel(const std::filesystem::path& url)
{
    // Taken before the load, so a file that changes meanwhile counts as changed.
    const std::optional<ModelFileVersion> version = ModelFileVersion::of(url);
    // When size or time cannot be read, version is empty: the load is attempted anyway and a
    // refusal is not remembered.
    if (version && version == refusedModel)
        return;
    Console::printLine(std::format("WhisperContext: Loading model from {}...", url.string()));
    // The new copy is made before the old one goes, so a model change briefly pins both.
    lockedBuffer = MlockedModelBuffer::make(url);

    std::shared_ptr<AsyncWhisper> whisper = AsyncWhisper::create(url, WhisperParams::shared());
    if (!whisper) {
        if (version)
            refusedModel = version;
        return;
    }
    // Also reapplied before every run, since the parameter set is shared by the process and can be
    // written between runs.
    configure(*whisper);
    cachedWhisper = std::move(whisper);
    cachedModelURL = url;
    Console::printLine(std::format("WhisperContext: Model loaded and locked in RAM with use_gpu={}, flash_attn={}",
        boolText(contextParams.use_gpu), boolText(contextParams.flash_attn)));
}

void WhisperContext::configure(AsyncWhisper& whisper)
{
    WhisperParams& params = whisper.params();
    params.setNoContext(true);
    params.setSingleSegment(true);
    params.setSuppressNonSpeechTokens(true);
    params.setSuppressBlank(true);
    params.setTemperature(0.0f);
    params.setTemperatureInc(0.0f); // no temperature fallback
    params.setNoSpeechThold(0.6f);
}

bool WhisperContext::hasMeaningfulSpeech(std::span<const float> samples)
{
    // 4800 samples is 300 ms at 16 kHz.
    if (samples.size() < minDurationSamples) {
        Console::printLine(std::format(
            "WhisperContext VAD: Buffer duration {} samples is under 300ms (4800 samples). Aborting.", samples.size()));
        return false;
    }
    float sumOfSquares = 0.0f;
    float peak = 0.0f;
    for (const float sample : samples) {
        sumOfSquares += sample * sample;
        peak = std::max(peak, std::fabs(sample));
    }
    const float rms = std::sqrt(sumOfSquares / static_cast<float>(samples.size()));
    // Either test alone rejects: a steady 0.01 signal has RMS 0.01, above 0.007, but its peak 0.01
    // is below 0.02, so it counts as silence.
    if (rms < silenceThresholdRMS || peak < silenceThresholdPeak) {
        Console::printLine(std::format("WhisperContext VAD: Detected dead air/silence (RMS: {}, Peak: {}). Aborting.",
            describeFloat(rms), describeFloat(peak)));
        return false;
    }
    return true;
}

std::expected<std::string, TranscriptionError> WhisperContext::transcribe(std::vector<float> audioFrames,
    const std::filesystem::path& modelURL)
{
    // Silence answers an empty text, not an error.
    if (!hasMeaningfulSpeech(audioFrames))
        return std::string();

    std::shared_ptr<AsyncWhisper> whisper;
    {
        std::scoped_lock guard(lock);
        if (cachedModelURL != modelURL || !cachedWhisper)
            loadModel(modelURL);
        if (!cachedWhisper)
            return std::unexpected(TranscriptionError{loadErrorDomain, -1, "Failed to initialize Whisper model."});
        // The local shared_ptr keeps this model alive through inference even if another call
        // replaces cachedWhisper meanwhile.
        whisper = cachedWhisper;
        configure(*whisper);
    }

    // Inference runs outside the lock, so a model change can proceed meanwhile.
    std::promise<AsyncWhisper::Result> promise;
    std::future<AsyncWhisper::Result> delivered = promise.get_future();
    // The promise lives in this frame, and get() waits until the callback has set it.
    whisper->transcribe(std::move(audioFrames),
        [&promise](AsyncWhisper::Result result) { promise.set_value(std::move(result)); });
    AsyncWhisper::Result result = delivered.get();
    if (!result)
        return std::unexpected(TranscriptionError{"AsyncWhisper", static_cast<int>(result.error()), describe(result.error())});

    std::string text;
    // Segment texts are joined with no separator.
    for (const WhisperSegment& segment : *result)
        text += segment.text;
    return text;
}
