/*
 * Checks describeFloat against a table: whole numbers keep a trailing ".0", tiny and very large
 * magnitudes switch to exponent form, and infinity prints as "inf".
 */
#include "Voxtide/engine/FloatDescription.h"

#include <gtest/gtest.h>
#include <limits>

TEST(FloatDescription, PrintsShortestTextThatReadsBack)
{
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "0.0"},
        {1.0f, "1.0"},
        {0.5f, "0.5"},
        {0.007f, "0.007"},
        {0.02f, "0.02"},
        {0.0001f, "0.0001"},
        {0.00001f, "1e-05"},
        {0.000015f, "1.5e-05"},
        {123.25f, "123.25"},
        {16777216.0f, "1.6777216e+07"},
        {-0.25f, "-0.25"},
        {std::numeric_limits<float>::infinity(), "inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describeFloat(c.value), c.text) << c.value;
}
