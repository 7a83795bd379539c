#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <chrono>
#include <functional>

namespace testsupport {

// Runs the GUI thread's event loop until condition holds or the time is up; answers whether it holds.
inline bool runEventLoopUntil(const std::function<bool()>& condition,
    std::chrono::milliseconds limit = std::chrono::seconds(30))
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
