#include "Voxtide/engine/NoiseFilter.h"

#include "Voxtide/engine/NoiseTagStripper.h"
#include "Voxtide/engine/UnicodeText.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr std::string_view bracketedNoisePattern =
    R"((?i)\[[^\]]*(?:music|click|applause|laughter|laughing|cough|sigh|typing|keyboard|silence|bell|ding|groan|gasp|screaming|cheering|chuckle|crying|snort|inaudible|blank_audio|noise|sound|background|tune|song|audio)[^\]]*\])";
constexpr std::string_view parenthesizedNoisePattern =
    R"((?i)\([^)]*(?:music|click|applause|laughter|laughing|cough|sigh|typing|keyboard|silence|bell|ding|groan|gasp|screaming|cheering|chuckle|crying|snort|inaudible|blank_audio|noise|sound|background|tune|song|audio)[^)]*\))";
constexpr std::string_view asteriskNoisePattern =
    R"((?i)\*[^*]*(?:music|click|applause|laughter|laughing|cough|sigh|typing|keyboard|silence|bell|ding|groan|gasp|screaming|cheering|chuckle|snort|inaudible|blank_audio|noise|sound)\*)";

constexpr std::array<std::string_view, 22> hallucinationPhrases {"thank you for watching", "thanks for watching",
    "thank you very much for watching", "please like and subscribe", "like and subscribe", "subtitles by",
    "subtitles created by", "transcript by", "transcription by", "translated by", "all rights reserved",
    "copyright", "see you next time", "see you in the next video", "until next time", "bye-bye", "bye bye",
    "goodbye", "you", "thank you", "thanks", "the end"};

// A text that starts with a phrase and is at most this many characters longer is that phrase with
// a stray ending ("you're", "the end.").
constexpr qsizetype phraseSlackCharacters = 3;
// Up to this many words a text goes on whatever its words are.
constexpr qsizetype maxWordsAlwaysKept = 3;
// From this many words, a text made of only two distinct words is a loop.
constexpr qsizetype minWordsOfAlternation = 6;

const NoiseTagStripper& stripper()
{
    static const NoiseTagStripper instance({bracketedNoisePattern, parenthesizedNoisePattern, asteriskNoisePattern});
    return instance;
}

bool isPunctuationOrWhitespace(char32_t scalar)
{
    return isPunctuation(scalar) || isWhitespaceOrNewline(scalar);
}

struct Phrase {
    QString text;
    qsizetype characters;
};

const std::vector<Phrase>& phrases()
{
    static const std::vector<Phrase> table = [] {
        std::vector<Phrase> built;
        for (std::string_view phrase : hallucinationPhrases) {
            const QString text = QString::fromUtf8(phrase);
            built.push_back({text, characterCount(text)});
        }
        return built;
    }();
    return table;
}

bool isStockPhrase(QStringView normalized)
{
    const qsizetype length = characterCount(normalized);
    // An exact phrase is the shortest case of a text that begins with it.
    return std::ranges::any_of(phrases(), [&](const Phrase& phrase) {
        return hasPrefix(normalized, phrase.text) && length <= phrase.characters + phraseSlackCharacters;
    });
}

bool isRepetition(const QStringList& words)
{
    const QSet<QString> distinct(words.begin(), words.end());
    return distinct.size() == 1 || (words.size() >= minWordsOfAlternation && distinct.size() == 2);
}

} // namespace

std::optional<std::string> filterNoiseAndHallucinations(std::string_view text)
{
    const QString trimmed = stripper().strip(fromUtf8(text));
    if (trimmed.isEmpty())
        return std::nullopt;

    // Canonical composition makes equal-looking texts compare equal, whichever way a letter with
    // an accent was encoded.
    const QString normalized =
        trimmedBy(trimmed.toLower(), isPunctuationOrWhitespace).toString().normalized(QString::NormalizationForm_C);
    if (isStockPhrase(normalized))
        return std::nullopt;

    const QStringList words = whitespaceSeparatedWords(normalized);
    if (words.size() > maxWordsAlwaysKept && isRepetition(words))
        return std::nullopt;
    return trimmed.toStdString();
}
