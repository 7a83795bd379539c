#pragma once

#include <QObject>
#include <functional>

namespace platform {

// The GUI thread's event loop as other threads reach it, for as long as the application object
// lives. A detached thread may finish its work while the program quits (a transcription, the
// model's preload): once the application has begun to end, what it posts is dropped here instead
// of reaching an object that is being destroyed.
//
// Threads: any.
class MainQueue final {
public:
    MainQueue() = delete;

    // Queues work to run on the GUI thread on a later turn of its event loop, in the order posted;
    // false, and the work dropped without running, when there is no application or it is ending.
    static bool post(std::function<void()> work);
    // Moves object, which belongs to the calling thread and has no parent, to the GUI thread; false
    // when there is no application or it is ending.
    static bool adopt(QObject& object);
};

} // namespace platform
