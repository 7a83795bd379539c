/*
 * Holds scheduled work as shared entries, while schedule() hands back a Handle that keeps only a
 * weak reference to its entry. advance() rescans on every step, so work scheduled from inside an
 * action still runs in the same call if it falls due by the end.
 */
#pragma once

#include "Voxtide/shell/MainQueueClock.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace testsupport {

// A clock whose time passes only when the test says so: advance() runs the work that falls due,
// in order of time, as the GUI thread would.
class ManualMainQueueClock final : public MainQueueClock {
public:
    std::unique_ptr<Work> schedule(std::chrono::milliseconds delay, std::function<void()> action) override
    {
        auto entry = std::make_shared<Entry>(Entry { now_ + delay, nextSequence_++, std::move(action), false });
        entries_.push_back(entry);
        return std::make_unique<Handle>(entry);
    }

    void advance(std::chrono::milliseconds by)
    {
        const auto end = now_ + by;
        while (true) {
            auto due = std::ranges::min_element(entries_, [](const auto& a, const auto& b) {
                // The sequence breaks ties, so two actions due at the same time run in the order
                // they were scheduled.
                return std::pair(a->due, a->sequence) < std::pair(b->due, b->sequence);
            });
            // Work due exactly at end still runs; only later work waits for the next advance().
            if (due == entries_.end() || (*due)->due > end)
                break;
            const auto entry = *due;
            // The entry leaves the vector before its action runs, because an action that schedules
            // more work pushes onto entries_ and would invalidate the iterator.
            entries_.erase(due);
            now_ = entry->due;
            if (!entry->cancelled)
                entry->action();
        }
        // Time lands on end even when nothing was due, so later delays count from there.
        now_ = end;
    }

    // Work scheduled and neither run nor cancelled yet.
    std::size_t pendingCount() const
    {
        return std::ranges::count_if(entries_, [](const auto& entry) { return !entry->cancelled; });
    }

private:
    struct Entry {
        std::chrono::milliseconds due;
        unsigned long sequence;
        std::function<void()> action;
        bool cancelled;
    };
    class Handle final : public Work {
    public:
        explicit Handle(std::weak_ptr<Entry> entry)
            : entry_(std::move(entry))
        {
        }
        // Dropping the handle returned by schedule() cancels its work.
        ~Handle() override { cancel(); }
        void cancel() override
        {
            // Once the entry has run and been erased, the lock fails and cancelling does nothing.
            if (const auto entry = entry_.lock())
                entry->cancelled = true;
        }

    private:
        std::weak_ptr<Entry> entry_;
    };

    std::chrono::milliseconds now_ { 0 };
    unsigned long nextSequence_ = 0;
    std::vector<std::shared_ptr<Entry>> entries_;
};

} // namespace testsupport
