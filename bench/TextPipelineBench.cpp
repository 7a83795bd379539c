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

// A transcript ending in a long run of dots (range(0) of them): the closing-mark checks walk it
// once, so the time grows in proportion.
void BM_SanitizeTrailingDots(benchmark::State& state)
{
    const std::string text = "ls" + std::string(static_cast<std::size_t>(state.range(0)), '.');
    for (auto _ : state)
        benchmark::DoNotOptimize(TextSanitizer::sanitize(text, true));
    state.SetComplexityN(state.range(0));
}

// A run of line breaks, where a regular expression would try each one again.
void BM_SentenceBreaksOverLineBreaks(benchmark::State& state)
{
    const std::string text = "ls" + std::string(static_cast<std::size_t>(state.range(0)), '\n');
    for (auto _ : state)
        benchmark::DoNotOptimize(TextSanitizer::hasInternalSentenceBreaks(text));
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_SanitizeTrailingDots)->RangeMultiplier(4)->Range(1'562, 100'000)->Complexity();
BENCHMARK(BM_SentenceBreaksOverLineBreaks)->RangeMultiplier(4)->Range(1'562, 100'000)->Complexity();
BENCHMARK(BM_Filter);
BENCHMARK(BM_Sanitize)->ArgName("terminal")->Arg(0)->Arg(1);
BENCHMARK(BM_FilterThenSanitize)->ArgName("terminal")->Arg(0)->Arg(1);

BENCHMARK_MAIN();
