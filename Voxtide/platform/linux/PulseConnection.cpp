/*
 * Runs one libpulse context on a threaded main loop and bounds each wait for it by a deadline in
 * pa_rtclock_now() microseconds. start() replaces the context and fixes connectionDue for that
 * attempt; its state callback calls onReady on READY and signals on every change. Callers hold
 * Lock and sleep in waitUntil(), which wakes on a signal or on a one-shot timer at the deadline. A
 * missed deadline calls giveUp(), whose attempt is already due.
 */
#include "Voxtide/platform/linux/PulseConnection.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

namespace platform {
namespace {

constexpr char applicationName[] = "Voxtide";

// The deadline is on the same clock as the context's timers: a 500 ms wait begun at 2,000,000 µs
// falls due at 2,500,000.
pa_usec_t dueAfter(std::chrono::microseconds wait)
{
    return pa_rtclock_now() + static_cast<pa_usec_t>(wait.count());
}

} // namespace

PulseConnection::Lock::Lock(const PulseConnection& connection)
    : mainloop(connection.mainloop)
{
    pa_threaded_mainloop_lock(mainloop);
}

PulseConnection::Lock::~Lock()
{
    pa_threaded_mainloop_unlock(mainloop);
}

PulseConnection::PulseConnection(const char* threadName, ReadyHandler readyHandler)
    : onReady(std::move(readyHandler))
    , mainloop(pa_threaded_mainloop_new())
{
    pa_threaded_mainloop_set_name(mainloop, threadName);
    pa_threaded_mainloop_start(mainloop);
}

PulseConnection::~PulseConnection()
{
    {
        Lock lock(*this);
        drop();
    }
    pa_threaded_mainloop_stop(mainloop);
    pa_threaded_mainloop_free(mainloop);
}

void PulseConnection::begin()
{
    if (context == nullptr || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
        start(dueAfter(answerLimit));
}

void PulseConnection::start(std::uint64_t due)
{
    // Only one context exists at a time, and the deadline belongs to this attempt, so every
    // ready() caller shares it.
    drop();
    connectionDue = due;
    context = pa_context_new(api(), applicationName);
    pa_context_set_state_callback(context, [](pa_context* changed, void* self) {
        PulseConnection& connection = *static_cast<PulseConnection*>(self);
        if (pa_context_get_state(changed) == PA_CONTEXT_READY && connection.onReady)
            connection.onReady(changed);
        connection.signal();
    }, this);
    // The server address comes from the environment and client.conf, as for every client.
    pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
}

void PulseConnection::drop()
{
    if (context == nullptr)
        return;
    // Callbacks are cleared first, so the disconnect's own state change reaches neither onReady
    // nor a waiter.
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
}

void PulseConnection::giveUp()
{
    // Due now: a ready() that follows waits only for a timer at the current time, not a full
    // limit.
    start(pa_rtclock_now());
}

std::string PulseConnection::describe(const Failure& failure)
{
    return failure.value_or(pa_strerror(PA_ERR_TIMEOUT));
}

std::expected<pa_context*, PulseConnection::Failure> PulseConnection::ready()
{
    if (context == nullptr || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
        start(dueAfter(answerLimit));
    // Waits until connectionDue rather than a fresh limit: a caller arriving 300 ms into a 500 ms
    // attempt waits 200 ms at most.
    waitUntil([this] {
        const pa_context_state_t state = pa_context_get_state(context);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    }, connectionDue);
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY)
        return context;
    // Still connecting: the attempt goes on in the background, and the next caller does not wait.
    if (PA_CONTEXT_IS_GOOD(state))
        return std::unexpected(Failure());
    return std::unexpected(Failure(pa_strerror(pa_context_errno(context))));
}

pa_context* PulseConnection::readyNow() const
{
    return context != nullptr && pa_context_get_state(context) == PA_CONTEXT_READY ? context : nullptr;
}

bool PulseConnection::waitUntil(const std::function<bool()>& done, std::uint64_t due)
{
    // Already done, or no context to set a timer on: answered without waiting.
    if (done() || context == nullptr)
        return done();
    struct Alarm {
        pa_threaded_mainloop* mainloop;
        bool rang = false;
    } alarm {mainloop};
    pa_time_event* timer = pa_context_rttime_new(context, due, [](pa_mainloop_api*, pa_time_event*, const timeval*, void* data) {
        Alarm& ringing = *static_cast<Alarm*>(data);
        ringing.rang = true;
        pa_threaded_mainloop_signal(ringing.mainloop, 0);
    }, &alarm);
    // The wait releases the lock while asleep; each wake, from the state callback, an answer or
    // the alarm, rechecks done().
    while (!done() && !alarm.rang)
        pa_threaded_mainloop_wait(mainloop);
    // Freed before alarm leaves scope, so the timer's callback never reaches a dead stack frame.
    api()->time_free(timer);
    return done();
}

bool PulseConnection::waitUntil(const std::function<bool()>& done)
{
    if (waitUntil(done, dueAfter(answerLimit)))
        return true;
    giveUp();
    return false;
}

bool PulseConnection::waitFor(pa_operation* operation)
{
    if (operation == nullptr)
        return true;
    // The answer's callback signals; a lost connection cancels the operation and signals too.
    const bool answered = waitUntil([operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; },
        dueAfter(answerLimit));
    // Cancelled before the last reference goes, so a late answer runs no callback.
    if (!answered)
        pa_operation_cancel(operation);
    pa_operation_unref(operation);
    if (!answered)
        giveUp();
    return answered;
}

pa_mainloop_api* PulseConnection::api() const
{
    return pa_threaded_mainloop_get_api(mainloop);
}

void PulseConnection::signal()
{
    pa_threaded_mainloop_signal(mainloop, 0);
}

} // namespace platform
