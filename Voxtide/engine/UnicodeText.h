#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Text rules as a reader sees them: lengths and ends of text in user-perceived characters
// (extended grapheme clusters), classes of characters by Unicode scalar. QString alone works in
// UTF-16 code units, which would count an emoji or a letter with a combining mark as several.

// The number of user-perceived characters.
qsizetype characterCount(QStringView text);

// Whether text begins (ends) with affix and the affix ends (begins) on a character boundary, so
// "you" is no prefix of "you" followed by a combining mark.
bool hasPrefix(QStringView text, QStringView prefix);
bool hasSuffix(QStringView text, QStringView suffix);

// White space and line breaks: general category Z and the controls U+0009 to U+000D and U+0085.
bool isWhitespaceOrNewline(char32_t scalar);
// Spaces and tabs only: general category Zs and U+0009.
bool isSpaceOrTab(char32_t scalar);
// General category P.
bool isPunctuation(char32_t scalar);

// text without the scalars at either end for which shouldTrim answers true.
QStringView trimmedBy(QStringView text, bool (*shouldTrim)(char32_t));

// text without the scalars for which shouldRemove answers true.
QString removingScalars(QStringView text, bool (*shouldRemove)(char32_t));

// The pieces between white space and line breaks, empty pieces left out.
QStringList whitespaceSeparatedWords(QStringView text);
