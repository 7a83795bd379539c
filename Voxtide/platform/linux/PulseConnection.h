#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

struct pa_context;
struct pa_mainloop_api;
struct pa_operation;
struct pa_threaded_mainloop;

namespace platform {

// One client connection to the sound server (PulseAudio, or PipeWire's PulseAudio service) with
// the library's event thread, made so that no caller waits long for a server that does not answer
// (one stopped, hung or swapped out). The connection is made in the background; a caller waits for
// it only until answerLimit after it began, and for any other answer only answerLimit. A server
// that misses that time is dropped and asked anew in the background, and every caller is answered
// at once (a timeout) until it has accepted again.
//
// Threads: the constructor and destructor on any thread but the event thread; every other method
// with the lock held (Lock), on any thread but the event thread unless it says otherwise. The ready
// handler runs on the event thread with the lock held: it must not wait.
class PulseConnection {
public:
    // A sound server answers within a few milliseconds; a busy machine may take a few hundred.
    static constexpr std::chrono::milliseconds answerLimit {500};

    using ReadyHandler = std::function<void(pa_context* context)>;
    // Why the server cannot be used now: its reason, or none when it did not answer in time.
    using Failure = std::optional<std::string>;

    // The failure in words: the server's reason, or "Timeout".
    static std::string describe(const Failure& failure);

    // Starts the event thread, named threadName; the connection begins with begin().
    PulseConnection(const char* threadName, ReadyHandler onReady);
    ~PulseConnection();

    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    class Lock {
    public:
        explicit Lock(const PulseConnection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* mainloop;
    };

    // Starts connecting in the background unless a connection is made or being made.
    void begin();
    // The accepted connection, waiting for one being made until its time is up (a new attempt
    // begins when there is none); else why there is none.
    std::expected<pa_context*, Failure> ready();
    // The accepted connection without waiting; none while there is no such connection. Also on the
    // event thread.
    pa_context* readyNow() const;

    // Waits until done() holds, for answerLimit at most; false when the time ran out, and then the
    // server is dropped (see above). done() is checked with the lock held, after each signal().
    bool waitUntil(const std::function<bool()>& done);
    // Waits for an operation's answer (its callback signals), as waitUntil; takes the operation.
    bool waitFor(pa_operation* operation);
    // The event loop, for timers of the owner's. Also on the event thread.
    pa_mainloop_api* api() const;
    // Wakes the waiting caller. On the event thread.
    void signal();
    // The answer is late: drops the connection and begins anew in the background; until the new one
    // is accepted, ready() answers a timeout at once.
    void giveUp();

private:
    bool waitUntil(const std::function<bool()>& done, std::uint64_t due);
    void drop();
    void start(std::uint64_t due);

    ReadyHandler onReady;
    pa_threaded_mainloop* mainloop;
    pa_context* context = nullptr;
    // When the attempt being made stops being waited for (pa_rtclock_now()'s microseconds).
    std::uint64_t connectionDue = 0;
};

} // namespace platform
