#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Writes Whisper model files in the ggml layout whisper.cpp loads, so tests and benchmarks run the
// real library without real weights (none are reachable here).
//
// Without a script the weights are deterministic noise: the model loads and costs what a real one
// of its shape costs, and transcribes gibberish (usually after whisper.cpp's temperature fallbacks).
// With a script the decoder says that text, whatever the audio, under the dictation settings
// (greedy, suppress_blank, suppress_nst, language "auto" or any language, with or without
// timestamps): every layer is an identity except one feed-forward block that maps each scripted
// token to the next one, so the output depends neither on the audio nor on the position:
//   <|startoftranscript|> -> <|en|> -> <|transcribe|> -> <|0.00|> (or <|notimestamps|>) -> words...
//   -> <|30.00|> (skipped without timestamps) -> <|endoftext|>
// whisper.cpp gives the words with a space before each (" Hello world."), one segment per 30 s of
// audio, ending at 30 s. An empty script says nothing (no segment) in clips of up to 30 s.
class TestModelGenerator {
public:
    struct Shape {
        int state;       // n_audio_state and n_text_state
        int heads;       // n_audio_head and n_text_head
        int audioLayers; // n_audio_layer
        int textLayers;  // n_text_layer; never 2, which whisper.cpp takes for a distilled model
    };
    // The shape of the real tiny multilingual model.
    static constexpr Shape tinyShape{384, 6, 4, 4};
    // A shape that loads and runs in a few milliseconds.
    static constexpr Shape smallShape{64, 1, 1, 1};

    // Throws std::invalid_argument when the shape cannot be loaded or the script has more words than
    // maxScriptWords(shape). The script is split at whitespace; each word becomes one token.
    explicit TestModelGenerator(Shape shape, std::optional<std::string> script = std::nullopt);

    // Throws std::runtime_error when the file cannot be written.
    void write(const std::filesystem::path& path) const;

    static int maxScriptWords(Shape shape);

private:
    Shape shape_;
    bool scripted_;
    std::vector<std::string> words_;
};

} // namespace testsupport
