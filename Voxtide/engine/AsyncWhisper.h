#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct whisper_context;
class WhisperParams;

struct WhisperSegment {
    std::string text;
    std::int64_t startTimeMs = 0;
    std::int64_t endTimeMs = 0;
};

enum class AsyncWhisperError {
    instanceBusy,  // this model already runs a transcription
    invalidFrames, // no samples were given
};

std::string describe(AsyncWhisperError error);

// One loaded whisper.cpp model that transcribes asynchronously: each run executes whisper_full on a
// worker thread and hands the segments to the GUI thread's event loop. One run at a time
// per model; the model is freed when the last holder (a caller or a running transcription) lets go.
class AsyncWhisper : public std::enable_shared_from_this<AsyncWhisper> {
public:
    using Result = std::expected<std::vector<WhisperSegment>, AsyncWhisperError>;
    using Completion = std::function<void(Result)>;

    // Loads the model file at path; none when whisper.cpp rejects the file.
    static std::shared_ptr<AsyncWhisper> create(const std::filesystem::path& path, WhisperParams& params);

    WhisperParams& params() const { return params_; }

    // Any thread. The busy and invalid-input errors reach completion at once on the calling thread;
    // segments reach it on the GUI thread once whisper.cpp is done.
    void transcribe(std::vector<float> frames, Completion completion);

    ~AsyncWhisper();

private:
    struct ContextDeleter {
        void operator()(whisper_context* context) const;
    };

    AsyncWhisper(whisper_context* context, WhisperParams& params);
    std::vector<WhisperSegment> run(const std::vector<float>& frames);

    std::unique_ptr<whisper_context, ContextDeleter> context_;
    WhisperParams& params_;
    std::atomic<bool> inProgress_ = false;
};
