#include "Voxtide/engine/NoiseFilter.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

struct FilterCase {
    const char* input;
    std::optional<std::string> expected;
};

void expectFiltered(std::initializer_list<FilterCase> cases)
{
    for (const FilterCase& c : cases)
        EXPECT_EQ(filterNoiseAndHallucinations(c.input), c.expected) << "input: \"" << c.input << "\"";
}

constexpr std::nullopt_t dropped = std::nullopt;

} // namespace

TEST(NoiseFilter, RemovesNoiseTagsAndMusicSymbols)
{
    expectFiltered({
        {"[MUSIC]", dropped},
        {"(upbeat music)", dropped},
        {"\u266A\u266B\u266C\u2669", dropped},
        {"\U0001F3B5 \U0001F3B6", dropped},
        {"[BLANK_AUDIO]  \u266A (applause)\n", dropped},
        {"[Music] Hello there, how are you", "Hello there, how are you"},
        {"\u266Alet's \u266Ago", "let's go"},
        {"[Music] hello [Applause] world", "hello  world"},
        {"(according to plan) Send the report", "Send the report"},
        {"(soundtrack) Meet me at noon", "Meet me at noon"},
        {"[door bell ringing] come in please", "come in please"},
        {"*cough* please send it", "please send it"},
        {"*upbeat music* let's go now", "let's go now"},
        // Starred tags end with the listed word; brackets and parentheses take it anywhere.
        {"*coughs* please send it", "*coughs* please send it"},
        {"*music playing* let's go now", "*music playing* let's go now"},
        {"[coughs] please send it", "please send it"},
        {"(coughs) please send it", "please send it"},
        {"*laughs* okay then", "*laughs* okay then"},
        {"[laughs] okay then", "[laughs] okay then"},
        {"(laughs) okay then", "(laughs) okay then"},
        // "speaking" is a tag only for the sanitizer.
        {"(speaking French) Bonjour", "(speaking French) Bonjour"},
        {"  \n Hello, World! \t\n", "Hello, World!"},
    });
}

TEST(NoiseFilter, DropsStockPhrasesAfterNormalising)
{
    expectFiltered({
        {"Thank you.", dropped},
        {"YOU!", dropped},
        {"Goodbye", dropped},
        {"  Thanks for watching!  ", dropped},
        {"\u00ABThank you\u00BB", dropped},
        {"\u00BFyou?", dropped},
        {"Bye-bye.", dropped},
        {"Copyright", dropped},
        {"Thank you for listening to me", "Thank you for listening to me"},
    });
}

TEST(NoiseFilter, DropsShortTextsThatBeginWithAPhrase)
{
    expectFiltered({
        {"your", dropped},
        {"youth", dropped},
        {"you're", dropped},
        {"you're right", "you're right"},
        {"The end ok", dropped},
        {"The end, ok", "The end, ok"},
        {"thank you ab", dropped},
        {"thank you abc", "thank you abc"},
        {"Young", dropped},
        {"Younger", "Younger"},
        {"Subtitles by the community", "Subtitles by the community"},
    });
}

TEST(NoiseFilter, KeepsALeadingByteOrderMarkCharacter)
{
    expectFiltered({{"\uFEFFlet us begin now", "\uFEFFlet us begin now"}});
}

TEST(NoiseFilter, CountsUserPerceivedCharacters)
{
    expectFiltered({
        // A family emoji (five scalars) and a thumb with a skin tone (two) are one character each.
        {"you \U0001F468\u200D\U0001F469\u200D\U0001F467\U0001F44D\U0001F3FD", dropped},
        {"you \U0001F468\u200D\U0001F469\u200D\U0001F467\U0001F44D\U0001F3FD\U0001F44D\U0001F3FD",
            "you \U0001F468\u200D\U0001F469\u200D\U0001F467\U0001F44D\U0001F3FD\U0001F44D\U0001F3FD"},
        // Letters with a combining low line, which has no precomposed form.
        {"you a\u0332b\u0332", dropped},
        {"you a\u0332b\u0332c\u0332", "you a\u0332b\u0332c\u0332"},
        // "you" followed by a combining mark does not begin with the word "you".
        {"you\u0332", "you\u0332"},
        // Six characters, one a Devanagari letter before an emoji.
        {"Youa\u0915\U0001F467", dropped},
        {"Youab\u0915\U0001F467", "Youab\u0915\U0001F467"},
        // A letter with an accent is one character.
        {"you\u0937\u0301\u0937\u0301\u0937\u0301", dropped},
    });
}

TEST(NoiseFilter, DropsRepeatedAndAlternatingWords)
{
    expectFiltered({
        {"Stop stop STOP stop", dropped},
        {"stop stop stop", "stop stop stop"},
        {"Yes no yes no yes no", dropped},
        {"yes no yes no yes", "yes no yes no yes"},
        {"yes no maybe yes no maybe yes", "yes no maybe yes no maybe yes"},
        // Punctuation inside the text belongs to its word: "yes," and "yes" differ.
        {"Yes, yes, yes, yes.", "Yes, yes, yes, yes."},
        {"yes yes yes yes.", dropped},
        // Composed and decomposed accents are the same word.
        {"Caf\u00E9 cafe\u0301 caf\u00E9 cafe\u0301", dropped},
        {"go\nGO\tgo go", dropped},
        {"send the draft to the team", "send the draft to the team"},
    });
}
