#include "Voxtide/engine/UnicodeText.h"

#include <QChar>
#include <QStringDecoder>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

namespace {

// ICU's character (grapheme cluster) iterator over text, one per thread, reset to text's start;
// none when ICU cannot make one. Qt's own boundary finder splits some Indic clusters.
icu::BreakIterator* characterIterator(QStringView text)
{
    thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            made.reset();
        return made;
    }();
    if (!iterator)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    // The iterator keeps a shallow clone of the UText, which only points at text.
    UText* utext = utext_openUChars(nullptr, reinterpret_cast<const UChar*>(text.utf16()), text.size(), &status);
    iterator->setText(utext, status);
    utext_close(utext);
    return U_SUCCESS(status) ? iterator.get() : nullptr;
}

// Looks only at the characters near position, so a caller walking along a text stays linear.
bool isCharacterBoundary(QStringView text, qsizetype position)
{
    if (position <= 0 || position >= text.size())
        return true;
    icu::BreakIterator* iterator = characterIterator(text);
    return iterator == nullptr || iterator->isBoundary(static_cast<int32_t>(position));
}

bool isLineBreak(QChar unit)
{
    switch (unit.unicode()) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case u'\u0085':
    case u'\u2028':
    case u'\u2029':
        return true;
    default:
        return false;
    }
}

// The scalar that starts at index and the number of code units it takes.
std::pair<char32_t, qsizetype> scalarAt(QStringView text, qsizetype index)
{
    const QChar unit = text[index];
    if (unit.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(unit, text[index + 1]), 2};
    return {unit.unicode(), 1};
}

// The scalar that ends just before end and the number of code units it takes.
std::pair<char32_t, qsizetype> scalarBefore(QStringView text, qsizetype end)
{
    const QChar unit = text[end - 1];
    if (unit.isLowSurrogate() && end >= 2 && text[end - 2].isHighSurrogate())
        return {QChar::surrogateToUcs4(text[end - 2], unit), 2};
    return {unit.unicode(), 1};
}

} // namespace

QString fromUtf8(std::string_view text)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

qsizetype characterCount(QStringView text)
{
    icu::BreakIterator* iterator = characterIterator(text);
    if (iterator == nullptr)
        return text.size();
    qsizetype count = 0;
    while (iterator->next() != icu::BreakIterator::DONE)
        ++count;
    return count;
}

bool hasPrefix(QStringView text, QStringView prefix)
{
    return text.startsWith(prefix) && isCharacterBoundary(text, prefix.size());
}

bool hasSuffix(QStringView text, QStringView suffix)
{
    return text.endsWith(suffix) && isCharacterBoundary(text, text.size() - suffix.size());
}

bool isWhitespaceOrNewline(char32_t scalar)
{
    return QChar::isSpace(scalar);
}

bool isUnicodeWhiteSpace(char32_t scalar)
{
    return u_isUWhiteSpace(static_cast<UChar32>(scalar));
}

bool isSpaceOrTab(char32_t scalar)
{
    return scalar == U'\t' || QChar::category(scalar) == QChar::Separator_Space;
}

bool isPunctuation(char32_t scalar)
{
    return QChar::isPunct(scalar);
}

QStringView trimmedBy(QStringView text, bool (*shouldTrim)(char32_t))
{
    qsizetype begin = 0;
    while (begin < text.size()) {
        const auto [scalar, length] = scalarAt(text, begin);
        if (!shouldTrim(scalar))
            break;
        begin += length;
    }
    qsizetype end = text.size();
    while (end > begin) {
        const auto [scalar, length] = scalarBefore(text, end);
        if (!shouldTrim(scalar))
            break;
        end -= length;
    }
    return text.sliced(begin, end - begin);
}

QString removingScalars(QStringView text, bool (*shouldRemove)(char32_t))
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype index = 0; index < text.size();) {
        const auto [scalar, length] = scalarAt(text, index);
        if (!shouldRemove(scalar))
            kept.append(text.sliced(index, length));
        index += length;
    }
    return kept;
}

QString joiningLines(QStringView text)
{
    QString joined;
    joined.reserve(text.size());
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (!isLineBreak(text[index]))
            joined.append(text[index]);
        else if (index == 0 || !isLineBreak(text[index - 1]))
            joined.append(u' ');
    }
    return joined;
}

QStringList whitespaceSeparatedWords(QStringView text)
{
    // Every white-space scalar lies in the Basic Multilingual Plane, so single code units decide.
    QStringList words;
    qsizetype start = 0;
    for (qsizetype index = 0; index <= text.size(); ++index) {
        if (index == text.size() || text[index].isSpace()) {
            if (index > start)
                words.append(text.sliced(start, index - start).toString());
            start = index + 1;
        }
    }
    return words;
}
