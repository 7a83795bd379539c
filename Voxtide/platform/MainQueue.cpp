#include "Voxtide/platform/MainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <mutex>
#include <utility>

namespace platform {
namespace {

// What work is posted to: a plain object of the GUI thread, made on first use. It goes when the
// application's destructor runs its post routines, before the event loop's dispatcher is taken
// down; the application object itself is never posted to.
struct Receiver {
    std::mutex mutex;
    QObject* object = nullptr;
    bool hasEnded = false;
};

Receiver& receiver()
{
    static Receiver* const instance = new Receiver;
    return *instance;
}

void endWithTheApplication()
{
    Receiver& current = receiver();
    QObject* object = nullptr;
    {
        std::scoped_lock guard(current.mutex);
        current.hasEnded = true;
        object = std::exchange(current.object, nullptr);
    }
    // Work still waiting is dropped with it, unrun; outside the lock, since what the work holds
    // may post as it goes.
    delete object;
}

// The receiver, made now if need be; the caller holds the mutex.
QObject* liveObject(Receiver& current)
{
    if (current.hasEnded)
        return nullptr;
    if (current.object == nullptr) {
        // Read under the mutex, which the application's end takes before it clears the instance
        // (the program posts from its first moments, so this happens long before any end).
        const QCoreApplication* application = QCoreApplication::instance();
        if (application == nullptr)
            return nullptr;
        current.object = new QObject;
        current.object->moveToThread(application->thread());
        qAddPostRoutine(endWithTheApplication);
    }
    return current.object;
}

} // namespace

bool MainQueue::post(std::function<void()> work)
{
    Receiver& current = receiver();
    std::scoped_lock guard(current.mutex);
    QObject* const object = liveObject(current);
    if (object == nullptr)
        return false;
    QMetaObject::invokeMethod(object, std::move(work), Qt::QueuedConnection);
    return true;
}

bool MainQueue::adopt(QObject& adopted)
{
    Receiver& current = receiver();
    std::scoped_lock guard(current.mutex);
    const QObject* const object = liveObject(current);
    if (object == nullptr)
        return false;
    adopted.moveToThread(object->thread());
    return true;
}

} // namespace platform
