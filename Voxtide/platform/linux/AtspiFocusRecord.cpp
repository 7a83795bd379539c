/*
 * A mutex-guarded meeting point between the watcher thread and the threads asking about focus.
 * known_ maps each bus name to its latest focus, stamped with a rising sequence number, so
 * lastSaid() can pick the newest entry, optionally only for the front process. A look is a
 * handshake through three counters: requestLook() raises lookAsked_, takeLookRequest() moves
 * lookTaken_ up to it, finishLook() stores the answer and sets lookDone_, and waitForLook() sleeps
 * on looked_ until lookDone_ reaches its number.
 */
#include "Voxtide/platform/linux/AtspiFocusRecord.h"

#include "Voxtide/platform/linux/ProcessIdMatch.h"

namespace platform {

void AtspiFocusRecord::setServiceAvailable(bool available)
{
    std::scoped_lock guard(mutex_);
    // serviceAvailable_ stays unset until this is first called; only an explicit false makes
    // lastSaid() report serviceUnavailable.
    serviceAvailable_ = available;
}

void AtspiFocusRecord::remember(const QString& service, Focus focus)
{
    std::scoped_lock guard(mutex_);
    // Each remember() gets the next sequence number and replaces that service's earlier entry, so
    // the highest sequence is the focus reported last.
    known_.insert_or_assign(service, Known {std::move(focus), ++sequence_});
}

std::optional<AtspiFocusRecord::Focus> AtspiFocusRecord::focusOf(const QString& service) const
{
    std::scoped_lock guard(mutex_);
    const auto known = known_.find(service);
    if (known == known_.end())
        return std::nullopt;
    return known->second.focus;
}

void AtspiFocusRecord::forget(const QString& service)
{
    std::scoped_lock guard(mutex_);
    known_.erase(service);
}

// Requests made since the last take collapse into one. With lookAsked_ = 3 and lookTaken_ = 1,
// this returns {3, front} and sets lookTaken_ to 3, using the front from the latest requestLook().
std::optional<std::pair<std::uint64_t, std::optional<std::int64_t>>> AtspiFocusRecord::takeLookRequest()
{
    std::scoped_lock guard(mutex_);
    if (lookTaken_ == lookAsked_)
        return std::nullopt;
    lookTaken_ = lookAsked_;
    return std::pair {lookTaken_, lookFront_};
}

void AtspiFocusRecord::finishLook(std::uint64_t number, const Answer& answer)
{
    {
        std::scoped_lock guard(mutex_);
        // Looks are finished in increasing order, so setting lookDone_ to number also covers every
        // earlier look.
        lookDone_ = number;
        lookAnswer_ = answer;
    }
    // The notification is sent after the lock is released, so woken waiters do not block straight
    // away on the mutex.
    looked_.notify_all();
}

std::optional<AtspiFocusRecord::Answer> AtspiFocusRecord::lastSaid(std::optional<std::int64_t> front) const
{
    std::scoped_lock guard(mutex_);
    // An unset optional is not equal to false, so a record whose watcher has not started yet falls
    // through to the known entries.
    if (serviceAvailable_ == false)
        return std::unexpected(FocusedElement::Failure::serviceUnavailable);
    const Known* newest = nullptr;
    for (const auto& [service, known] : known_) {
        // When there is a front process, only entries whose process matches it according to
        // isSameProcess are considered.
        if (front && !isSameProcess(known.focus.processId, *front))
            continue;
        if (newest == nullptr || known.sequence > newest->sequence)
            newest = &known;
    }
    // Returns none when no entry is known or none matches the front process.
    if (newest == nullptr)
        return std::nullopt;
    return newest->focus.answer;
}

std::uint64_t AtspiFocusRecord::requestLook(std::optional<std::int64_t> front)
{
    std::scoped_lock guard(mutex_);
    // A later request replaces an earlier pending front, because takeLookRequest() only serves the
    // newest request.
    lookFront_ = front;
    return ++lookAsked_;
}

std::optional<AtspiFocusRecord::Answer> AtspiFocusRecord::waitForLook(std::uint64_t number, QDeadlineTimer deadline)
{
    std::unique_lock lock(mutex_);
    // The predicate is lookDone_ >= number, so a later look finishing also wakes this waiter. If
    // the deadline passes with the predicate still false, wait_until returns false.
    if (!looked_.wait_until(lock, deadline.deadline<std::chrono::steady_clock>(), [&] { return lookDone_ >= number; }))
        return std::nullopt;
    // This is the answer of the newest look finished, which may be later than number.
    return lookAnswer_;
}

} // namespace platform
