#pragma once

#include "Voxtide/platform/FocusedElement.h"
#include "Voxtide/platform/linux/AtspiBus.h"

#include <QDeadlineTimer>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

namespace platform {

// What the accessibility bus last said about the keyboard focus, program by program, as the focus
// watcher's thread learns it, and the questions the GUI thread leaves for that thread when nothing
// has been said about the program in front.
//
// Threads: any; nothing here waits for another program, and waitForLook() waits at most until its
// deadline.
class AtspiFocusRecord {
public:
    using Answer = std::expected<FocusedElement::Description, FocusedElement::Failure>;

    struct Focus {
        std::int64_t processId = 0;
        AtspiBus::Object object;   // the focused element; empty when the program has none
        bool hasText = false;
        Answer answer;
    };

    // The watcher's side.
    void setServiceAvailable(bool available);
    void remember(const QString& service, Focus focus);
    std::optional<Focus> focusOf(const QString& service) const;
    void forget(const QString& service);
    // The next look asked for and its number; none when none is waiting.
    std::optional<std::pair<std::uint64_t, std::optional<std::int64_t>>> takeLookRequest();
    void finishLook(std::uint64_t number, const Answer& answer);

    // The asker's side: what the program front (any program when none) last said of its focus;
    // serviceUnavailable when there is no bus; none when nothing is known.
    std::optional<Answer> lastSaid(std::optional<std::int64_t> front) const;
    // Asks for a look at front's focus (any program's when none); answers the look's number.
    std::uint64_t requestLook(std::optional<std::int64_t> front);
    // The answer of that look (or of a later one) once it is done; none when deadline passes first.
    std::optional<Answer> waitForLook(std::uint64_t number, QDeadlineTimer deadline);

private:
    struct Known {
        Focus focus;
        std::uint64_t sequence = 0;
    };

    mutable std::mutex mutex_;
    std::condition_variable looked_;
    std::optional<bool> serviceAvailable_;
    std::map<QString, Known> known_;
    std::uint64_t sequence_ = 0;
    // Looks: the newest asked for, taken up and done, and the answer of the last one done.
    std::uint64_t lookAsked_ = 0;
    std::uint64_t lookTaken_ = 0;
    std::uint64_t lookDone_ = 0;
    std::optional<std::int64_t> lookFront_;
    Answer lookAnswer_ = std::unexpected(FocusedElement::Failure::serviceUnavailable);
};

} // namespace platform
