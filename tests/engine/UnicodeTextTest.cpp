/*
 * Checks the free Unicode helpers on UTF-16 text. The helpers count user-perceived characters,
 * trim and filter text by per-scalar predicates, and test prefixes and suffixes that match only at
 * character boundaries. They also decode UTF-8 with a leading byte order mark kept and apply the
 * Unicode White_Space property.
 */
#include "Voxtide/engine/UnicodeText.h"

#include <gtest/gtest.h>

TEST(UnicodeText, CountsUserPerceivedCharacters)
{
    // A combining accent, zero-width-joined emoji, a skin-tone modifier, a flag pair and CR LF
    // each count as one character.
    const struct {
        const char16_t* text;
        qsizetype characters;
    } cases[] = {
        {u"", 0},
        {u"abc", 3},
        {u"cafe\u0301", 4},
        {u"a\u0332b\u0332", 2},
        {u"\U0001F3B5", 1},
        {u"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1},
        {u"\U0001F44D\U0001F3FD!", 2},
        {u"\U0001F1E9\U0001F1EA", 1},
        {u"\r\n", 1},
        // Clusters that Qt's boundary finder splits.
        {u"Youa\u0915\U0001F467", 6},
        {u"\u0937\u0301", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(characterCount(QStringView(c.text)), c.characters) << QString::fromUtf16(c.text).toStdString();
}

TEST(UnicodeText, TrimsAndSplitsByScalarClass)
{
    // Trimming works scalar by scalar from both ends, so the inverted question mark and guillemets
    // go while the inner comma stays.
    EXPECT_EQ(trimmedBy(u"\u00BF\u00ABhi, there!\u00BB \n", [](char32_t c) { return isPunctuation(c) || isWhitespaceOrNewline(c); }),
        u"hi, there");
    // A punctuation mark outside the Basic Multilingual Plane (NEWA DANDA) is trimmed whole.
    EXPECT_EQ(trimmedBy(u"\U0001145Bok\U0001145B", isPunctuation), u"ok");
    // A no-break space is trimmed as a space, but the line break is not, so trimming from the end
    // stops there.
    EXPECT_EQ(trimmedBy(u" \t\u00A0ls\n \t", isSpaceOrTab), u"ls\n");
    // Text made only of trimmed scalars becomes empty.
    EXPECT_EQ(trimmedBy(u"...", isPunctuation), u"");
    // Any run of Unicode white space separates words, and no empty words come from leading,
    // trailing or doubled separators.
    EXPECT_EQ(whitespaceSeparatedWords(u"  one\ttwo\n\nthree\u2003four "), QStringList({"one", "two", "three", "four"}));
    EXPECT_TRUE(whitespaceSeparatedWords(u" \n ").isEmpty());
    // The predicate sees whole scalars, so both halves of the surrogate pair are removed together.
    EXPECT_EQ(removingScalars(u"a\U0001F3B5b", [](char32_t c) { return c == U'\U0001F3B5'; }), u"ab");
}

TEST(UnicodeText, AffixesEndOnCharacterBoundaries)
{
    EXPECT_TRUE(hasPrefix(u"you're", u"you"));
    // A combining underline joins the final u, so the prefix would end inside a character and does
    // not match.
    EXPECT_FALSE(hasPrefix(u"you\u0332", u"you"));
    EXPECT_TRUE(hasPrefix(u"you", u"you"));
    EXPECT_FALSE(hasPrefix(u"yo", u"you"));
    EXPECT_TRUE(hasSuffix(u"done.", u"."));
    // An Arabic number sign joins the character after it, so the full stop is not a character alone.
    EXPECT_FALSE(hasSuffix(u"\u0600.", u"."));
    // Here the combining accent attaches to nothing before it, so the full stop stays a character
    // of its own.
    EXPECT_TRUE(hasSuffix(u"\u0301.", u"."));
}

TEST(UnicodeText, DecodesALeadingByteOrderMarkAsACharacter)
{
    // The byte order mark is decoded as U+FEFF and kept, and empty input gives empty text.
    EXPECT_EQ(fromUtf8("\uFEFFhi"), u"\uFEFFhi");
    EXPECT_EQ(fromUtf8("h\u00E9"), u"h\u00E9");
    EXPECT_EQ(fromUtf8(""), u"");
}

TEST(UnicodeText, WhiteSpaceIsUnicodeWhiteSpace)
{
    // Includes NEL, the no-break, ogham, em and ideographic spaces, and the line separator.
    for (const char32_t space : {U' ', U'\t', U'\n', U'\u0085', U'\u00A0', U'\u1680', U'\u2003', U'\u2028', U'\u3000'})
        EXPECT_TRUE(isUnicodeWhiteSpace(space)) << std::hex << static_cast<unsigned>(space);
    // U+180E, U+200B and U+FEFF are format characters, not white space.
    for (const char32_t other : {U'a', U'\u180E', U'\u200B', U'\uFEFF'})
        EXPECT_FALSE(isUnicodeWhiteSpace(other)) << std::hex << static_cast<unsigned>(other);
}
