#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <string_view>

// Text rules as a reader sees them: lengths and ends of text in user-perceived characters
// (extended grapheme clusters, by ICU's rules), classes of characters by Unicode scalar. QString
// alone works in UTF-16 code units, which would count an emoji or a combining mark as several.

// text decoded from UTF-8, a leading U+FEFF kept as the character it is (Qt's decoder drops it as a
// byte order mark).
QString fromUtf8(std::string_view text);

// The number of user-perceived characters.
qsizetype characterCount(QStringView text);

// Whether text begins (ends) with affix and the affix ends (begins) on a character boundary, so
// "you" is no prefix of "you" followed by a combining mark.
bool hasPrefix(QStringView text, QStringView prefix);
bool hasSuffix(QStringView text, QStringView suffix);

// White space and line breaks: general category Z and the controls U+0009 to U+000D and U+0085.
bool isWhitespaceOrNewline(char32_t scalar);
// The Unicode White_Space property (what \s means in ICU's regular expressions).
bool isUnicodeWhiteSpace(char32_t scalar);
// Spaces and tabs only: general category Zs and U+0009.
bool isSpaceOrTab(char32_t scalar);
// General category P.
bool isPunctuation(char32_t scalar);

// text without the scalars at either end for which shouldTrim answers true.
QStringView trimmedBy(QStringView text, bool (*shouldTrim)(char32_t));

// text without the scalars for which shouldRemove answers true.
QString removingScalars(QStringView text, bool (*shouldRemove)(char32_t));

// text with every run of line breaks (LF, CR, VT, FF, NEL, U+2028, U+2029) made one space.
QString joiningLines(QStringView text);

// The pieces between white space and line breaks, empty pieces left out.
QStringList whitespaceSeparatedWords(QStringView text);
