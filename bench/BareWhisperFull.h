#pragma once

#include "Voxtide/engine/WhisperContext.h"
#include "Voxtide/engine/WhisperParams.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <ggml-backend.h>
#include <vector>
#include <whisper.h>

// The peer of the engine's transcriptions: whisper_full straight on a context of model, with the
// parameter set the model context runs with.
class BareWhisper {
public:
    explicit BareWhisper(const std::filesystem::path& model)
    {
        ggml_backend_load_all();
        context_ = whisper_init_from_file_with_params(model.c_str(), whisper_context_default_params());
        // A model context configures the shared parameters as it loads.
        WhisperContext::create()->preloadAndLock(model);
        params_ = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
        WhisperParams::shared().copyTo(params_);
    }
    ~BareWhisper() { whisper_free(context_); }
    BareWhisper(const BareWhisper&) = delete;
    BareWhisper& operator=(const BareWhisper&) = delete;

    // One transcription of clip; answers the number of segments.
    int run(const std::vector<float>& clip)
    {
        whisper_full(context_, params_, clip.data(), static_cast<int>(clip.size()));
        return whisper_full_n_segments(context_);
    }

private:
    whisper_context* context_ = nullptr;
    whisper_full_params params_ {};
};

inline void runBareWhisperFull(benchmark::State& state, const std::filesystem::path& model, const std::vector<float>& clip)
{
    BareWhisper bare(model);
    for (auto _ : state)
        benchmark::DoNotOptimize(bare.run(clip));
}
