// Work that other threads hand to the GUI thread: it runs there in order while the application
// lives, and once the application ends it is refused without anything crashing.
#include "Voxtide/platform/MainQueue.h"
#include "tests/support/EventLoop.h"

#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using testsupport::runEventLoopUntil;

namespace {

TEST(MainQueue, WorkFromAnotherThreadRunsOnTheGuiThreadInTheOrderPosted)
{
    constexpr int count = 200;
    std::vector<int> order;
    bool allOnTheGuiThread = true;
    // The posting thread is joined before the event loop runs, so all 200 closures are queued
    // before any runs, and order and the flag are then touched only on the GUI thread.
    std::jthread([&] {
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(platform::MainQueue::post([&, i] {
                order.push_back(i);
                allOnTheGuiThread = allOnTheGuiThread && QThread::isMainThread();
            }));
    }).join();
    ASSERT_TRUE(runEventLoopUntil([&] { return order.size() == count; }));
    // Each closure appended its own index once, so a sorted vector of all 200 means they ran in
    // posting order.
    EXPECT_TRUE(std::ranges::is_sorted(order));
    EXPECT_TRUE(allOnTheGuiThread);
}

TEST(MainQueue, AdoptsAnObjectMadeOnAnotherThread)
{
    QThread* madeOn = nullptr;
    QObject* object = nullptr;
    std::jthread([&] {
        // The object starts with the worker thread's affinity, and adopt is called from that same
        // thread to move it to the GUI thread.
        object = new QObject;
        madeOn = object->thread();
        EXPECT_TRUE(platform::MainQueue::adopt(*object));
    }).join();
    EXPECT_NE(madeOn, QThread::currentThread());
    EXPECT_EQ(object->thread(), QThread::currentThread());
    // Deleted on the thread it now belongs to.
    delete object;
}

TEST(MainQueue, PostsRacingTheApplicationsEndAreRefusedWithoutACrash)
{
    constexpr int runs = 10;
    const QRegularExpression report(QStringLiteral("^ran (\\d+) accepted-after-the-end (\\d+) refused (\\d+)\n$"));
    // Ten runs, because the race between the end and the posters falls differently each time.
    for (int run = 0; run < runs; ++run) {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // MAIN_QUEUE_PROBE is a macro holding the path of the probe program.
        probe.start(QStringLiteral(MAIN_QUEUE_PROBE), {});
        ASSERT_TRUE(runEventLoopUntil([&] { return probe.state() == QProcess::NotRunning; })) << "run " << run;
        ASSERT_EQ(probe.exitStatus(), QProcess::NormalExit) << "run " << run;
        EXPECT_EQ(probe.exitCode(), 0) << "run " << run;
        const QString output = QString::fromUtf8(probe.readAllStandardOutput());
        const QRegularExpressionMatch numbers = report.match(output);
        ASSERT_TRUE(numbers.hasMatch()) << output.toStdString();
        // 1000 is the probe's ranBeforeTheEnd: it spins the event loop until that many closures
        // have run.
        EXPECT_GE(numbers.captured(1).toInt(), 1000);
        EXPECT_EQ(numbers.captured(2).toInt(), 0) << "work was taken after the application had ended";
        // 4 is the probe's postersCount; each poster counts one refusal and then returns.
        EXPECT_EQ(numbers.captured(3).toInt(), 4) << "every poster saw the end";
    }
}

} // namespace
