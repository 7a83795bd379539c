#include "Voxtide/platform/linux/AtspiFocusTracker.h"

#include "Voxtide/platform/linux/AtspiFocusWatcher.h"

#include <QCoreApplication>

namespace platform {

AtspiFocusTracker::AtspiFocusTracker()
    : watcher_(new AtspiFocusWatcher(record_))
{
    thread_.setObjectName("Focus watcher");
    watcher_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, watcher_, &QObject::deleteLater);
    thread_.start();
    QMetaObject::invokeMethod(watcher_, &AtspiFocusWatcher::start, Qt::QueuedConnection);
    // Stopped with the application at the latest, while Qt's D-Bus machinery still runs: once that
    // has gone, a question in flight would never return.
    if (const QCoreApplication* application = QCoreApplication::instance())
        stopWithApplication_ = QObject::connect(application, &QObject::destroyed, [this] { stop(); });
}

AtspiFocusTracker::~AtspiFocusTracker()
{
    QObject::disconnect(stopWithApplication_);
    stop();
}

void AtspiFocusTracker::stop()
{
    thread_.quit();
    thread_.wait();
}

std::optional<AtspiFocusRecord::Answer> AtspiFocusTracker::focusOf(std::optional<std::int64_t> front, QDeadlineTimer deadline)
{
    if (std::optional<AtspiFocusRecord::Answer> said = record_.lastSaid(front))
        return said;
    const std::uint64_t look = record_.requestLook(front);
    QMetaObject::invokeMethod(watcher_, &AtspiFocusWatcher::look, Qt::QueuedConnection);
    return record_.waitForLook(look, deadline);
}

} // namespace platform
