/*
 * Compiles three tag patterns once and applies them in a fixed order: strip first drops music
 * symbols scalar by scalar, then deletes every match of each expression in turn, then trims what
 * remains.
 */
#include "Voxtide/engine/NoiseTagStripper.h"

#include "Voxtide/engine/UnicodeText.h"

#include <algorithm>

namespace {

QRegularExpression compiled(std::string_view pattern)
{
    // Unicode properties make \s and case folding follow Unicode rather than ASCII only.
    QRegularExpression expression(QString::fromUtf8(pattern), QRegularExpression::UseUnicodePropertiesOption);
    // optimize compiles the pattern here rather than at its first match.
    expression.optimize();
    return expression;
}

bool isMusicSymbol(char32_t scalar)
{
    return std::ranges::contains(NoiseTagStripper::musicSymbols, scalar);
}

} // namespace

NoiseTagStripper::NoiseTagStripper(const Patterns& patterns)
    : expressions_ {compiled(patterns.bracketed), compiled(patterns.parenthesized), compiled(patterns.asterisk)}
{
}

QString NoiseTagStripper::strip(QStringView text) const
{
    QString stripped = removingScalars(text, isMusicSymbol);
    for (const QRegularExpression& expression : expressions_)
        stripped.remove(expression);
    return stripped.trimmed();
}
