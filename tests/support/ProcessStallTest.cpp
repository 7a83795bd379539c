// A stall of a program that grabs the X server now and then never leaves the server grabbed.
#include "tests/support/ProcessStall.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Whether another client of the X server gets an answer within a few seconds.
bool serverAnswersAnotherClient()
{
    QProcess client;
    client.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    if (client.waitForFinished(5000))
        return true;
    client.kill();
    client.waitForFinished();
    return false;
}

} // namespace

TEST(ProcessStallOnXServer, AStallOfAProgramThatGrabsTheServerLeavesTheServerAnswering)
{
    QProcess grabber;
    grabber.start(QStringLiteral(SERVER_GRAB_LOOP), {});
    ASSERT_TRUE(grabber.waitForReadyRead(10000));
    ASSERT_EQ(grabber.readLine().trimmed(), QByteArray("ready"));
    // Half of the grabber's time is inside a grab: a stop taken at random lands there often.
    for (int round = 0; round < 20; ++round) {
        const testsupport::ProcessStall stall(grabber.processId());
        ASSERT_TRUE(serverAnswersAnotherClient()) << "round " << round;
    }
    grabber.kill();
    grabber.waitForFinished();
}
