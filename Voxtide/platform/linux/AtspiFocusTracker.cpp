#include "Voxtide/platform/linux/AtspiFocusTracker.h"

#include "Voxtide/platform/linux/AtspiFocusWatcher.h"

#include <QCoreApplication>
#include <set>
#include <utility>

namespace platform {
namespace {

// The trackers alive, for stopAll().
std::mutex trackersMutex;
std::set<AtspiFocusTracker*> trackers;

} // namespace

AtspiFocusTracker::AtspiFocusTracker()
    : watcher_(new AtspiFocusWatcher(record_))
{
    thread_.setObjectName("Focus watcher");
    watcher_->moveToThread(&thread_);
    // Deleted right there on its own thread as that ends, leaving the bus: a deferred delete would
    // wait for an event loop that no longer runs.
    QObject::connect(&thread_, &QThread::finished, [this] {
        const std::scoped_lock guard(watcherMutex_);
        delete std::exchange(watcher_, nullptr);
    });
    thread_.start();
    QMetaObject::invokeMethod(watcher_, &AtspiFocusWatcher::start, Qt::QueuedConnection);
    {
        const std::scoped_lock guard(trackersMutex);
        trackers.insert(this);
    }
    // Stopped with the application at the latest, while it still exists: Qt's D-Bus machinery
    // delivers the answer to a question in flight only as long as there is an application (its
    // destroyed signal comes too late for that).
    qAddPostRoutine(&AtspiFocusTracker::stopAll);
}

AtspiFocusTracker::~AtspiFocusTracker()
{
    {
        const std::scoped_lock guard(trackersMutex);
        trackers.erase(this);
    }
    stop();
}

void AtspiFocusTracker::stop()
{
    // The watcher ends what it is doing after the question in flight.
    thread_.requestInterruption();
    thread_.quit();
    thread_.wait();
}

void AtspiFocusTracker::stopAll()
{
    const std::scoped_lock guard(trackersMutex);
    for (AtspiFocusTracker* tracker : trackers)
        tracker->stop();
}

std::optional<AtspiFocusRecord::Answer> AtspiFocusTracker::focusOf(std::optional<std::int64_t> front, QDeadlineTimer deadline)
{
    if (std::optional<AtspiFocusRecord::Answer> said = record_.lastSaid(front))
        return said;
    std::uint64_t look = 0;
    {
        const std::scoped_lock guard(watcherMutex_);
        // Stopped: nobody would look.
        if (watcher_ == nullptr)
            return std::nullopt;
        look = record_.requestLook(front);
        QMetaObject::invokeMethod(watcher_, &AtspiFocusWatcher::look, Qt::QueuedConnection);
    }
    return record_.waitForLook(look, deadline);
}

} // namespace platform
