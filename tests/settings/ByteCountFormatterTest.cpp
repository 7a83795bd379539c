/*
 * Checks two text formatters through table-driven suites. ByteCountFormatter::string turns a byte
 * count into decimal megabytes or gigabytes without trailing zeros. ModelStatusPanel::percentText
 * turns a progress fraction into a whole percent.
 */
#include "Voxtide/settings/ByteCountFormatter.h"
#include "Voxtide/settings/ModelStatusPanel.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

struct SizeCase {
    std::int64_t bytes;
    const char* text;
};

class ByteCountFormatterTest : public testing::TestWithParam<SizeCase> {
protected:
    // Sets US English as the default locale so the decimal separator is a point, as the expected
    // texts assume.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

TEST_P(ByteCountFormatterTest, DecimalMegabytesAndGigabytesWithoutTrailingZeros)
{
    EXPECT_EQ(ByteCountFormatter::string(GetParam().bytes).toStdString(), GetParam().text);
}

// The rows pin the units and the rounding. 4'194'304 bytes gives "4.2 MB", so the units are powers
// of 1000. 487'649'999 rounds down to 487.6 and 487'650'000 rounds up to 487.7, one decimal for
// megabytes. 999'950'000 rounds to 1000.0 MB and so shows as "1 GB". Gigabytes keep up to two
// decimals, so 3'094'623'691 shows as "3.09 GB".
INSTANTIATE_TEST_SUITE_P(Sizes, ByteCountFormatterTest,
    testing::Values(SizeCase{148'000'000, "148 MB"}, SizeCase{487'600'000, "487.6 MB"},
        SizeCase{1'530'000'000, "1.53 GB"}, SizeCase{190'000'000, "190 MB"}, SizeCase{4'194'304, "4.2 MB"},
        SizeCase{487'649'999, "487.6 MB"}, SizeCase{487'650'000, "487.7 MB"}, SizeCase{1'500'000'000, "1.5 GB"},
        SizeCase{2'000'000'000, "2 GB"}, SizeCase{999'949'999, "999.9 MB"}, SizeCase{999'950'000, "1 GB"},
        SizeCase{3'094'623'691, "3.09 GB"}));

struct PercentCase {
    double progress;
    const char* text;
};

class PercentTextTest : public testing::TestWithParam<PercentCase> { };

TEST_P(PercentTextTest, IsTheTruncatedWholePercent)
{
    EXPECT_EQ(ModelStatusPanel::percentText(GetParam().progress).toStdString(), GetParam().text);
}

// 0.999 gives "99%" and 0.0099 gives "0%", so the percent is cut down, not rounded.
INSTANTIATE_TEST_SUITE_P(Fractions, PercentTextTest,
    testing::Values(PercentCase{0.0, "0%"}, PercentCase{0.999, "99%"}, PercentCase{1.0, "100%"},
        PercentCase{0.5, "50%"}, PercentCase{0.0099, "0%"}));

} // namespace
