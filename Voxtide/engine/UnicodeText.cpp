#include "Voxtide/engine/UnicodeText.h"

#include <QChar>
#include <QTextBoundaryFinder>

namespace {

bool isCharacterBoundary(QStringView text, qsizetype position)
{
    if (position <= 0 || position >= text.size())
        return true;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    return finder.isAtBoundary();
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

qsizetype characterCount(QStringView text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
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
