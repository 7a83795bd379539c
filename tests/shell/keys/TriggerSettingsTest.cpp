/*
 * Checks how stored trigger settings are read back through a temporary defaults store, one per
 * test case. A stored key counts only on an exact, case-sensitive match of its raw value; anything
 * else reads as rightOption. A stored mode is hold only for exactly "hold" and toggle otherwise.
 * Further tests fix the order, raw values, symbols and labels of the four key cases, and check
 * that modes round-trip through their raw values.
 */
#include "Voxtide/shell/keys/TriggerKey.h"
#include "Voxtide/shell/keys/TriggerMode.h"
#include "tests/support/TemporaryUserDefaults.h"

#include <QJsonValue>
#include <gtest/gtest.h>

namespace {

struct StoredKeyCase {
    const char* name;
    // The row name also serves as the test-name suffix, through the lambda given to
    // INSTANTIATE_TEST_SUITE_P.
    QJsonValue stored; // undefined: nothing stored
    TriggerKey key;
};

class StoredTriggerKey : public testing::TestWithParam<StoredKeyCase> { };

TEST_P(StoredTriggerKey, ReadsAsTheExactCaseOrRightOption)
{
    testsupport::TemporaryUserDefaults defaults;
    // Undefined rows skip the write entirely, so "missing" tests a setting that is absent rather
    // than one stored with an empty value.
    if (!GetParam().stored.isUndefined())
        defaults.store().set(triggerkey::settingsKey, GetParam().stored);
    EXPECT_EQ(triggerkey::stored(), GetParam().key);
}

// Different capitalisation ("RightOption", "FN"), empty text and a boolean all fall back to
// rightOption; only the four exact spellings select their key.
INSTANTIATE_TEST_SUITE_P(Values, StoredTriggerKey,
    testing::Values(StoredKeyCase { "missing", QJsonValue(QJsonValue::Undefined), TriggerKey::rightOption },
        StoredKeyCase { "fn", "fn", TriggerKey::fn },
        StoredKeyCase { "rightCommand", "rightCommand", TriggerKey::rightCommand },
        StoredKeyCase { "cmdShiftR", "cmdShiftR", TriggerKey::cmdShiftR },
        StoredKeyCase { "otherCase", "RightOption", TriggerKey::rightOption },
        StoredKeyCase { "otherCaseFn", "FN", TriggerKey::rightOption },
        StoredKeyCase { "empty", "", TriggerKey::rightOption },
        StoredKeyCase { "notText", true, TriggerKey::rightOption }),
    [](const auto& test) { return std::string(test.param.name); });

// The three arrays are indexed in the same order as allCases, so this also pins that order. The
// final check shows fromRawValue does not trim: " fn" gives nullopt.
TEST(TriggerKey, CasesKeepTheirOrderRawValuesSymbolsAndLabels)
{
    ASSERT_EQ(triggerkey::allCases.size(), 4u);
    const char* raw[] = { "rightOption", "fn", "rightCommand", "cmdShiftR" };
    const char* symbols[] = { "Right Alt", "Fn", "Right Super", "Super+Shift+R" };
    const char* labels[] = { "right Alt", "Fn", "right Super", "Super+Shift+R" };
    for (std::size_t i = 0; i < triggerkey::allCases.size(); ++i) {
        EXPECT_EQ(triggerkey::rawValue(triggerkey::allCases[i]), raw[i]);
        EXPECT_EQ(triggerkey::fromRawValue(raw[i]), triggerkey::allCases[i]);
        EXPECT_EQ(triggerkey::symbol(triggerkey::allCases[i]), symbols[i]);
        EXPECT_EQ(triggerkey::label(triggerkey::allCases[i]), labels[i]);
    }
    EXPECT_EQ(triggerkey::fromRawValue(" fn"), std::nullopt);
}

struct StoredModeCase {
    const char* name;
    QJsonValue stored;
    TriggerMode mode;
};

class StoredTriggerMode : public testing::TestWithParam<StoredModeCase> { };

TEST_P(StoredTriggerMode, OnlyExactlyHoldIsHold)
{
    testsupport::TemporaryUserDefaults defaults;
    if (!GetParam().stored.isUndefined())
        defaults.store().set(triggermode::settingsKey, GetParam().stored);
    EXPECT_EQ(triggermode::stored(), GetParam().mode);
}

// Nothing stored, "Hold", "press" and false all read as toggle, so any mismatch defaults to
// toggle.
INSTANTIATE_TEST_SUITE_P(Values, StoredTriggerMode,
    testing::Values(StoredModeCase { "missing", QJsonValue(QJsonValue::Undefined), TriggerMode::toggle },
        StoredModeCase { "hold", "hold", TriggerMode::hold },
        StoredModeCase { "toggle", "toggle", TriggerMode::toggle },
        StoredModeCase { "capitalHold", "Hold", TriggerMode::toggle },
        StoredModeCase { "other", "press", TriggerMode::toggle },
        StoredModeCase { "notText", false, TriggerMode::toggle }),
    [](const auto& test) { return std::string(test.param.name); });

TEST(TriggerMode, RawValuesRoundTrip)
{
    for (const TriggerMode mode : triggermode::allCases)
        EXPECT_EQ(triggermode::fromRawValue(triggermode::rawValue(mode)), mode);
    EXPECT_EQ(triggermode::rawValue(TriggerMode::hold), "hold");
    EXPECT_EQ(triggermode::rawValue(TriggerMode::toggle), "toggle");
}

} // namespace
