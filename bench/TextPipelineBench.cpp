// Cost of the text clean-up after a transcription: the noise and hallucination filter, then the
// sanitizer, over a typical 40-word dictation.
#include "Voxtide/engine/NoiseFilter.h"
#include "Voxtide/engine/TextSanitizer.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

// 40 words as Whisper writes them: a leading noise tag, sentences, a decimal, a closing mark.
const std::string dictation =
    "[Music] Okay, so for the release on Friday we still need to update the changelog, bump the version "
    "to 2.5 and check that the installer works on a clean machine. Can you please take the tests while I write "
    "the notes?";

void BM_Filter(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(filterNoiseAndHallucinations(dictation));
}

void BM_Sanitize(benchmark::State& state)
{
    const bool isTerminalMode = state.range(0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(TextSanitizer::sanitize(dictation, isTerminalMode));
}

void BM_FilterThenSanitize(benchmark::State& state)
{
    const bool isTerminalMode = state.range(0) != 0;
    for (auto _ : state) {
        const std::optional<std::string> filtered = filterNoiseAndHallucinations(dictation);
        benchmark::DoNotOptimize(TextSanitizer::sanitize(filtered.value_or(""), isTerminalMode));
    }
}

} // namespace

BENCHMARK(BM_Filter);
BENCHMARK(BM_Sanitize)->ArgName("terminal")->Arg(0)->Arg(1);
BENCHMARK(BM_FilterThenSanitize)->ArgName("terminal")->Arg(0)->Arg(1);

BENCHMARK_MAIN();
