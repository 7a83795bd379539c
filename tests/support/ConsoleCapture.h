/*
 * Swaps the console's sink for one that appends each line to a mutex-guarded list, and hands the
 * previous sink back on destruction, so output goes where it went before once the capture ends.
 */
#pragma once

#include "Voxtide/platform/Console.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

// Collects the program's console lines for as long as it lives.
class ConsoleCapture {
public:
    ConsoleCapture()
        : previous_(platform::Console::setSink([this](std::string_view line) {
            // The lock lets lines arrive while lines() or clear() runs on another thread.
            std::scoped_lock guard(mutex_);
            lines_.emplace_back(line);
        }))
    {
    }
    ~ConsoleCapture() { platform::Console::setSink(std::move(previous_)); }

    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::vector<std::string> lines() const
    {
        std::scoped_lock guard(mutex_);
        return lines_;
    }

    long count(const std::string& line) const
    {
        // Compares whole lines on a copy taken under the lock: "ab" does not match a captured
        // "abc".
        const auto all = lines();
        return std::count(all.begin(), all.end(), line);
    }

    void clear()
    {
        std::scoped_lock guard(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    platform::Console::Sink previous_;
};

} // namespace testsupport
