#pragma once

#include <chrono>
#include <functional>
#include <memory>

// Runs work on the GUI thread after a delay measured on a monotonic clock. The heads-up pill takes
// its timings from here, so tests can replace the passing of time.
//
// Threads: GUI thread only.
class MainQueueClock {
public:
    // A pending piece of work. cancel() (or dropping the handle) keeps it from ever running.
    class Work {
    public:
        virtual ~Work() = default;
        virtual void cancel() = 0;
    };

    virtual ~MainQueueClock() = default;

    // Runs action once delay has passed, on a later turn of the GUI thread's event loop.
    virtual std::unique_ptr<Work> schedule(std::chrono::milliseconds delay, std::function<void()> action) = 0;

    // The real clock: Qt's precise timers, which run on the monotonic clock.
    static MainQueueClock& system();
};
