#pragma once

#include "Voxtide/engine/WhisperContext.h"
#include "Voxtide/engine/WhisperParams.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <ggml-backend.h>
#include <vector>
#include <whisper.h>

// The peer of the engine's transcriptions: whisper_full straight on a context of model, with the
// parameter set the model context runs with, over clip.
inline void runBareWhisperFull(benchmark::State& state, const std::filesystem::path& model, const std::vector<float>& clip)
{
    ggml_backend_load_all();
    whisper_context* context = whisper_init_from_file_with_params(model.c_str(), whisper_context_default_params());
    // A model context configures the shared parameters as it loads.
    WhisperContext::create()->preloadAndLock(model);
    whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    WhisperParams::shared().copyTo(params);
    for (auto _ : state) {
        whisper_full(context, params, clip.data(), static_cast<int>(clip.size()));
        benchmark::DoNotOptimize(whisper_full_n_segments(context));
    }
    whisper_free(context);
}
