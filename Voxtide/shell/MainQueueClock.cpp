/*
 * Backs the real clock with one single-shot precise QTimer per scheduled piece of work, owned by
 * the handle that schedule returns.
 */
#include "Voxtide/shell/MainQueueClock.h"

#include <QTimer>

namespace {

class TimerWork final : public MainQueueClock::Work {
public:
    TimerWork(std::chrono::milliseconds delay, std::function<void()> action)
    {
        timer_.setSingleShot(true);
        // Precise: the delays are short and exact, with no tolerance for coalescing.
        timer_.setTimerType(Qt::PreciseTimer);
        // The timer is the connection's context, so destroying the handle destroys the timer and
        // disconnects the action, which then can never run.
        QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(action));
        timer_.start(delay);
    }

    void cancel() override { timer_.stop(); }

private:
    QTimer timer_;
};

class SystemClock final : public MainQueueClock {
public:
    std::unique_ptr<Work> schedule(std::chrono::milliseconds delay, std::function<void()> action) override
    {
        return std::make_unique<TimerWork>(delay, std::move(action));
    }
};

} // namespace

MainQueueClock& MainQueueClock::system()
{
    static SystemClock clock;
    return clock;
}
