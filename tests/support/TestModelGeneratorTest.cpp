/*
 * Loads Whisper model files made by TestModelGenerator and checks what whisper.cpp makes of them.
 * load() prepares the library once and returns an owning Context, which is null when whisper.cpp
 * refuses the file. transcribe() runs whisper_full with the program's dictation settings and
 * collects each segment's text. The tests check that scripted models repeat their script whatever
 * the audio, that over-long scripts are refused, that noise models report their shape, and that
 * damaged files fail to load.
 */
#include "tests/support/SyntheticAudio.h"
#include "tests/support/TestModelGenerator.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <ggml-backend.h>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include <whisper.h>

using testsupport::TestModelGenerator;
using testsupport::voiced;
namespace fs = std::filesystem;

namespace {

// The prebuilt models used by the first, fourth and fifth tests are read from here; the other
// tests write their own files.
const fs::path modelsDir = VOXTIDE_TEST_MODELS_DIR;

// Lets Context free the model with whisper_free when it leaves scope; a null Context from a failed
// load never reaches the deleter.
struct ContextDeleter {
    void operator()(whisper_context* context) const { whisper_free(context); }
};
using Context = std::unique_ptr<whisper_context, ContextDeleter>;

Context load(const fs::path& path)
{
    // A function-local static runs once: the backends are loaded and the log is silenced before
    // the first model loads, and later calls skip this.
    [[maybe_unused]] static const bool ready = [] {
        ggml_backend_load_all();
        whisper_log_set([](ggml_log_level, const char*, void*) {}, nullptr);
        return true;
    }();
    // Null when whisper.cpp refuses the file, which the tests compare against nullptr.
    return Context(whisper_init_from_file_with_params(path.c_str(), whisper_context_default_params()));
}

// The settings the program dictates with.
whisper_full_params dictationParams()
{
    whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    params.language = "auto";
    params.temperature = 0.0f;
    // With no temperature increment whisper.cpp makes no fallback passes, so each window is
    // decoded greedily exactly once.
    params.temperature_inc = 0.0f;
    params.no_speech_thold = 0.6f;
    params.logprob_thold = -1.0f;
    params.entropy_thold = 2.4f;
    // One segment per 30 s window, which is why the 40 s case expects two segments.
    params.single_segment = true;
    params.no_context = true;
    params.suppress_blank = true;
    params.suppress_nst = true;
    params.print_timestamps = true;
    params.print_progress = false;
    return params;
}

struct Transcript {
    // Stays -1 only if whisper_full is never reached; 0 means success.
    int status = -1;
    std::vector<std::string> segments;
};

Transcript transcribe(whisper_context* context, const std::vector<float>& samples, bool timestamps = true)
{
    whisper_full_params params = dictationParams();
    params.no_timestamps = !timestamps;
    Transcript result;
    // samples must be 16 kHz mono floats, the rate voiced() and the 16000 multipliers produce.
    result.status = whisper_full(context, params, samples.data(), static_cast<int>(samples.size()));
    // Segments are read from the context after the run, so they belong to this call's result.
    for (int i = 0; i < whisper_full_n_segments(context); ++i)
        result.segments.emplace_back(whisper_full_get_segment_text(context, i));
    return result;
}

} // namespace

TEST(TestModels, ScriptedModelsSayHelloWorldWhateverTheAudio)
{
    const struct {
        const char* model;
        const char* audio;
        std::vector<float> samples;
        std::vector<std::string> segments;
        bool timestamps = true;
    } cases[] = {
        {"scripted-tiny.bin", "5 s voiced", voiced(5 * 16000), {" Hello world."}},
        {"scripted-small.bin", "5 s voiced", voiced(5 * 16000), {" Hello world."}},
        {"scripted-small.bin", "3 s silence", std::vector<float>(3 * 16000, 0.0f), {" Hello world."}},
        {"scripted-small.bin", "29 s voiced", voiced(29 * 16000), {" Hello world."}},
        // The second window starts after the first one's tokens as its prompt.
        {"scripted-small.bin", "40 s voiced", voiced(40 * 16000), {" Hello world.", " Hello world."}},
        {"scripted-small.bin", "5 s voiced, no timestamps", voiced(5 * 16000), {" Hello world."}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + ", " + c.audio);
        const Context context = load(modelsDir / c.model);
        ASSERT_NE(context, nullptr);
        const Transcript transcript = transcribe(context.get(), c.samples, c.timestamps);
        ASSERT_EQ(transcript.status, 0);
        EXPECT_EQ(transcript.segments, c.segments);
        EXPECT_EQ(whisper_full_lang_id(context.get()), whisper_lang_id("en"));
        // targetLogit of 30 makes each scripted token's probability near 1, hence the 0.99 bound.
        for (int s = 0; s < whisper_full_n_segments(context.get()); ++s) {
            EXPECT_LT(whisper_full_get_segment_no_speech_prob(context.get(), s), 0.01f);
            for (int t = 0; t < whisper_full_n_tokens(context.get(), s); ++t)
                EXPECT_GT(whisper_full_get_token_p(context.get(), s, t), 0.99f) << "token " << t;
        }
    }
}

TEST(TestModels, ScriptComesBackWordForWord)
{
    // maxScriptWords(smallShape) is min(64 - 7, 448 / 2 - 8) = 57, so this is " word0" through "
    // word56"; its leading space makes it equal to the expected segment.
    const std::string longest = [] {
        std::string text;
        for (int i = 0; i < TestModelGenerator::maxScriptWords(TestModelGenerator::smallShape); ++i)
            text += " word" + std::to_string(i);
        return text;
    }();
    const struct {
        std::string script;
        std::vector<std::string> segments;
    } cases[] = {
        {"Testing one, two, three.", {" Testing one, two, three."}},
        {"no no no, not yet", {" no no no, not yet"}}, // a repeated word does not loop
        {"  spread\tout \n words ", {" spread out words"}},
        {"Grüße, naïve café!", {" Grüße, naïve café!"}},
        {longest, {longest}},
        {"", {}},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Each case overwrites this one file, because FileWriter opens with truncation.
    const fs::path path = fs::path(folder.path().toStdString()) / "custom.bin";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        TestModelGenerator(TestModelGenerator::smallShape, c.script).write(path);
        const Context context = load(path);
        ASSERT_NE(context, nullptr);
        const Transcript transcript = transcribe(context.get(), voiced(3 * 16000));
        ASSERT_EQ(transcript.status, 0);
        EXPECT_EQ(transcript.segments, c.segments);
    }
}

TEST(TestModels, ScriptLongerThanTheShapeCarriesIsRefused)
{
    std::string script;
    // The <= bound gives 58 words, one more than the 57 allowed, so the constructor must throw.
    for (int i = 0; i <= TestModelGenerator::maxScriptWords(TestModelGenerator::smallShape); ++i)
        script += "word ";
    EXPECT_THROW(TestModelGenerator(TestModelGenerator::smallShape, script), std::invalid_argument);
}

TEST(TestModels, NoiseModelsHaveTheirShapeAndTranscribe)
{
    const struct {
        const char* model;
        int state;
        int heads;
        int layers;
    } cases[] = {
        {"tiny-shaped.bin", 384, 6, 4},
        {"small.bin", 64, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        const Context context = load(modelsDir / c.model);
        ASSERT_NE(context, nullptr);
        whisper_context* raw = context.get();
        EXPECT_EQ(whisper_model_n_vocab(raw), 51865);
        EXPECT_TRUE(whisper_is_multilingual(raw));
        EXPECT_EQ(whisper_model_n_audio_ctx(raw), 1500);
        EXPECT_EQ(whisper_model_n_text_ctx(raw), 448);
        EXPECT_EQ(whisper_model_n_mels(raw), 80);
        EXPECT_EQ(whisper_model_n_audio_state(raw), c.state);
        EXPECT_EQ(whisper_model_n_text_state(raw), c.state);
        EXPECT_EQ(whisper_model_n_audio_head(raw), c.heads);
        EXPECT_EQ(whisper_model_n_audio_layer(raw), c.layers);
        EXPECT_EQ(whisper_model_n_text_layer(raw), c.layers);
        // Only the status is checked: a noise model's text is gibberish.
        EXPECT_EQ(transcribe(raw, voiced(5 * 16000)).status, 0);
    }
}

TEST(TestModels, DamagedFileIsRefusedByWhisper)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const fs::path original = modelsDir / "small.bin";
    const fs::path damaged = fs::path(folder.path().toStdString()) / "damaged.bin";

    // Cut inside the token embedding, well before the last tensor.
    fs::copy_file(original, damaged);
    fs::resize_file(damaged, fs::file_size(original) / 2);
    // A truncated file must make loading fail with null rather than return a partial context.
    EXPECT_EQ(load(damaged), nullptr) << "truncated";

    fs::copy_file(original, damaged, fs::copy_options::overwrite_existing);
    // Overwrites the first byte of the file, which is part of the magic number, so the header no
    // longer matches.
    std::fstream(damaged, std::ios::in | std::ios::out | std::ios::binary).put('\0');
    EXPECT_EQ(load(damaged), nullptr) << "wrong magic";
}
