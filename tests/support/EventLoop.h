#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <chrono>
#include <functional>

namespace testsupport {

// Runs the GUI thread's event loop until condition holds or the time is up; answers whether it holds.
// The default limit only catches a hang: ctest's own timeout is longer, and a transcription on a
// machine loaded with other work can take tens of seconds.
inline bool runEventLoopUntil(const std::function<bool()>& condition,
    std::chrono::milliseconds limit = std::chrono::seconds(90))
{
    QDeadlineTimer deadline(limit);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace testsupport
