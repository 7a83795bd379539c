#pragma once

#include <optional>
#include <string>
#include <string_view>

// Removes Whisper's annotations of sounds that are not speech (music symbols, tags in brackets,
// parentheses or asterisks) and rejects what Whisper makes up on silence or noise: stock phrases
// nobody said and one word, or two alternating, repeated. Answers the trimmed UTF-8 text to go on
// with, or none when the dictation is to be dropped. Pure; callable from any thread.
std::optional<std::string> filterNoiseAndHallucinations(std::string_view text);
