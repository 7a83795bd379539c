#include "Voxtide/settings/ByteCountFormatter.h"

#include <QLocale>
#include <cmath>

namespace {

constexpr double bytesPerMegabyte = 1e6;
constexpr double megabytesPerGigabyte = 1e3;
constexpr int megabyteFractionDigits = 1;
constexpr int gigabyteFractionDigits = 2;

double rounded(double value, int fractionDigits)
{
    const double scale = std::pow(10.0, fractionDigits);
    return std::round(value * scale) / scale;
}

} // namespace

QString ByteCountFormatter::string(std::int64_t bytes)
{
    // A count that rounds to 1000 MB is shown in gigabytes, so no size ever reads "1,000 MB".
    const double megabytes = rounded(double(bytes) / bytesPerMegabyte, megabyteFractionDigits);
    const bool inGigabytes = megabytes >= megabytesPerGigabyte;
    const double value = inGigabytes
        ? rounded(double(bytes) / (bytesPerMegabyte * megabytesPerGigabyte), gigabyteFractionDigits)
        : megabytes;
    // The shortest text that reads back as the rounded value drops the trailing zeros.
    const QString number = QLocale().toString(value, 'f', QLocale::FloatingPointShortest);
    return number + (inGigabytes ? QStringLiteral(" GB") : QStringLiteral(" MB"));
}
