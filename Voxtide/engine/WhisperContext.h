#pragma once

#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

class AsyncWhisper;
class MlockedModelBuffer;

// Why a transcription gave no text: a failed model load (domain "WhisperContext", code -1) or an
// error of the loaded model (domain "AsyncWhisper").
struct TranscriptionError {
    std::string domain;
    int code = 0;
    std::string description;
};

// The one speech model loaded in the process: loads a model file into whisper.cpp and keeps it for
// as long as callers ask for the same file, pins a copy of the file's bytes in RAM, applies the
// fixed transcription parameters before every run, rejects audio too short or too quiet to hold
// speech, and runs one transcription at a time per model.
class WhisperContext : public std::enable_shared_from_this<WhisperContext> {
public:
    struct ContextParams {
        bool use_gpu;
        bool flash_attn;
    };

    static constexpr int minDurationSamples = 4800;      // 300 ms at 16 kHz
    static constexpr float silenceThresholdRMS = 0.007f;  // below it a buffer is silence
    static constexpr float silenceThresholdPeak = 0.02f;  // a peak below it is silence too
    static constexpr int keepAliveIntervalMs = 60'000;
    // The domain of a TranscriptionError for a model file that did not load.
    static constexpr auto loadErrorDomain = "WhisperContext";

    // The process's instance, made on first use by whichever thread asks first; never destroyed.
    static WhisperContext& shared();
    // A separate context (tests); the program uses shared().
    static std::shared_ptr<WhisperContext> create();

    ~WhisperContext();

    // Makes sure the model of modelURL is loaded. Any thread but the GUI thread's long waits matter:
    // a load can take seconds.
    void preloadAndLock(const std::filesystem::path& modelURL);

    // Transcribes 16 kHz mono samples with the model of modelURL and answers the segment texts joined.
    // Blocks the calling thread, which must not be the GUI thread: the result arrives through the GUI
    // thread's event loop.
    std::expected<std::string, TranscriptionError> transcribe(std::vector<float> audioFrames,
        const std::filesystem::path& modelURL);

    static bool hasMeaningfulSpeech(std::span<const float> samples);

    // The keep-alive timer once the GUI thread has made it (GUI thread only).
    QTimer* keepAliveTimerForTesting() const { return keepAliveTimer; }

private:
    WhisperContext();

    void loadModel(const std::filesystem::path& url);
    void configure(AsyncWhisper& whisper);
    void startKeepAliveTimer();
    void keepAliveTick();

    // A model file as it was when whisper.cpp refused it. whisper.cpp leaks what it allocated for a
    // refused file, so the same file is not tried again until its size or modification time changes.
    struct ModelFileVersion {
        std::filesystem::path path;
        std::uintmax_t size;
        std::filesystem::file_time_type modified;
        bool operator==(const ModelFileVersion&) const = default;
        static std::optional<ModelFileVersion> of(const std::filesystem::path& path);
    };

    ContextParams contextParams{true, true};
    std::shared_ptr<AsyncWhisper> cachedWhisper;
    std::optional<std::filesystem::path> cachedModelURL;
    std::unique_ptr<MlockedModelBuffer> lockedBuffer;
    std::optional<ModelFileVersion> refusedModel;
    QPointer<QTimer> keepAliveTimer; // written on the GUI thread only
    std::mutex lock;
};
