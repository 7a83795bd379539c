#pragma once

#include "Voxtide/platform/linux/AtspiFocusRecord.h"

#include <QDeadlineTimer>
#include <QThread>
#include <cstdint>
#include <mutex>
#include <optional>

namespace platform {

class AtspiFocusWatcher;

// The keyboard focus of the other programs on the accessibility bus, followed through their focus
// events on a thread of its own (started with the tracker), so that the question never waits for
// a program that is busy or hung.
//
// Threads: focusOf() on any thread.
class AtspiFocusTracker {
public:
    AtspiFocusTracker();
    ~AtspiFocusTracker();

    AtspiFocusTracker(const AtspiFocusTracker&) = delete;
    AtspiFocusTracker& operator=(const AtspiFocusTracker&) = delete;

    // What the program front (with no front, the program that spoke last) last said of its focus.
    // When it has said nothing, the tracker's thread looks through it, and the caller waits for
    // that until deadline; none when the deadline passes first.
    std::optional<AtspiFocusRecord::Answer> focusOf(std::optional<std::int64_t> front, QDeadlineTimer deadline);

private:
    void stop();
    // Stops every tracker; run as the application ends.
    static void stopAll();

    AtspiFocusRecord record_;
    QThread thread_;
    std::mutex watcherMutex_;
    AtspiFocusWatcher* watcher_;   // lives on thread_, deleted there when it ends; guarded by watcherMutex_
};

} // namespace platform
