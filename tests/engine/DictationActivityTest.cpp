/*
 * Checks the process-wide DictationActivity. Even when first fetched from a worker thread, it
 * belongs to the application's main thread. It starts not recording, with a last-insert time
 * before the epoch. Each setter call emits one change signal carrying the new value.
 */
#include "Voxtide/engine/DictationActivity.h"

#include <QSignalSpy>
#include <QThread>
#include <future>
#include <gtest/gtest.h>

TEST(DictationActivity, StartsIdleInTheDistantPastAndSignalsEachField)
{
    // Made first by another thread, as the welcome flow or the controller may do: it still lives on
    // the GUI thread.
    DictationActivity* activity = std::async(std::launch::async, [] { return &DictationActivity::shared(); }).get();
    ASSERT_EQ(activity, &DictationActivity::shared());
    EXPECT_EQ(activity->thread(), QCoreApplication::instance()->thread());
    EXPECT_FALSE(activity->isRecording());
    EXPECT_EQ(activity->lastInsertedAt(), DictationActivity::distantPast());
    // The default last-insert time lies before 1970, so any real insert compares as later.
    EXPECT_LT(activity->lastInsertedAt(), QDateTime::fromSecsSinceEpoch(0));

    QSignalSpy recording(activity, &DictationActivity::isRecordingChanged);
    QSignalSpy inserted(activity, &DictationActivity::lastInsertedAtChanged);
    activity->setIsRecording(true);
    activity->setIsRecording(false);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    activity->setLastInsertedAt(now);

    // Two calls give two signals even though the second returns the flag to its starting value.
    ASSERT_EQ(recording.size(), 2);
    EXPECT_EQ(recording[0][0].toBool(), true);
    EXPECT_EQ(recording[1][0].toBool(), false);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][0].toDateTime(), now);
    EXPECT_EQ(activity->lastInsertedAt(), now);
}
