#include "tests/support/ProcessStall.h"

#include <QDeadlineTimer>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <poll.h>
#include <stop_token>
#include <thread>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace testsupport {

namespace {

using namespace std::chrono_literals;

// Long enough for a loaded server, short against a test's limits.
constexpr std::chrono::milliseconds answerLimit = 1s;
constexpr std::chrono::milliseconds watchInterval = 100ms;
constexpr int attempts = 10;

struct ConnectionCloser {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

// Whether one round trip comes back within limit.
bool roundTrip(xcb_connection_t* connection, std::chrono::milliseconds limit)
{
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(connection);
    xcb_flush(connection);
    const QDeadlineTimer deadline(limit);
    for (;;) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (xcb_poll_for_reply(connection, cookie.sequence, &reply, &error) != 0) {
            std::free(reply);
            std::free(error);
            return true;
        }
        if (xcb_connection_has_error(connection) != 0 || deadline.hasExpired())
            return false;
        pollfd readable {xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&readable, 1, static_cast<int>(deadline.remainingTime()));
        // Reads what arrived, the reply included; this connection asked for no events.
        std::free(xcb_poll_for_event(connection));
    }
}

// Whether the X server answers while the process stands. The second round trip starts after the
// server has read what the process sent before it stopped, as a rule: a grab among that would
// hold it back.
bool serverAnswers(xcb_connection_t* connection)
{
    return roundTrip(connection, answerLimit) && roundTrip(connection, answerLimit);
}

// Stops the process where the server still answers; false, leaving it running, when the stop kept
// landing inside a grab.
bool stopWhereTheServerAnswers(pid_t processId, xcb_connection_t* connection)
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        ::kill(processId, SIGSTOP);
        if (serverAnswers(connection))
            return true;
        // Let it finish its grab, and try again once the server answers.
        ::kill(processId, SIGCONT);
        serverAnswers(connection);
    }
    return false;
}

} // namespace

struct ProcessStall::Watch {
    explicit Watch(pid_t processId, Connection serverConnection)
        : connection(std::move(serverConnection))
        , thread([this, processId](std::stop_token stop) {
            std::unique_lock lock(mutex);
            for (;;) {
                wake.wait_for(lock, stop, watchInterval, [] { return false; });
                if (stop.stop_requested())
                    return;
                if (!serverAnswers(connection.get())) {
                    ::kill(processId, SIGCONT);
                    serverAnswers(connection.get());
                    stopWhereTheServerAnswers(processId, connection.get());
                }
            }
        })
    {
    }

    Connection connection;
    std::mutex mutex;
    std::condition_variable_any wake;
    // Last: it ends before the members it uses go.
    std::jthread thread;
};

ProcessStall::ProcessStall(qint64 processId)
    : processId_(static_cast<pid_t>(processId))
{
    if (processId_ <= 0)
        return;
    Connection connection(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(connection.get()) != 0) {
        ::kill(processId_, SIGSTOP);
        return;
    }
    if (stopWhereTheServerAnswers(processId_, connection.get()))
        watch_ = std::make_unique<Watch>(processId_, std::move(connection));
}

ProcessStall::~ProcessStall()
{
    watch_.reset();
    if (processId_ > 0)
        ::kill(processId_, SIGCONT);
}

} // namespace testsupport
