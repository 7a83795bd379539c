#include "Voxtide/platform/linux/ProcessToolRunner.h"

#include <gtest/gtest.h>

TEST(ProcessToolRunner, AnswersTheExitStatusWithArgumentsTakenLiterally)
{
    platform::ProcessToolRunner runner;
    // Through a shell the argument would end the command early; as one argument it is compared whole.
    EXPECT_EQ(runner.run("/bin/sh", { "-c", "test \"$0\" = 'x; exit 0' && exit 3 || exit 1", "x; exit 0" }), 3);
    EXPECT_EQ(runner.run("/bin/sh", { "-c", "exit 1" }), 1);
}

TEST(ProcessToolRunner, AToolThatCannotBeLaunchedAnswersWhy)
{
    platform::ProcessToolRunner runner;
    const auto outcome = runner.run("/nonexistent/usr/bin/tccutil", { "reset", "Accessibility", "com.voxtide.quillfern-scribe" });
    ASSERT_FALSE(outcome.has_value());
    EXPECT_FALSE(outcome.error().isEmpty());
}
