#include "tests/support/ProcessStall.h"

#include <QDeadlineTimer>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace testsupport {

namespace {

using namespace std::chrono_literals;

// Long enough for a loaded server, short against a test's limits.
constexpr std::chrono::milliseconds answerLimit = 1s;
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
// server has read what the process sent before it stopped: a grab among that would hold it back.
bool serverAnswers(xcb_connection_t* connection)
{
    return roundTrip(connection, answerLimit) && roundTrip(connection, answerLimit);
}

} // namespace

ProcessStall::ProcessStall(qint64 processId)
    : processId_(static_cast<pid_t>(processId))
{
    if (processId_ <= 0)
        return;
    const Connection connection(xcb_connect(nullptr, nullptr));
    const bool onXServer = xcb_connection_has_error(connection.get()) == 0;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        ::kill(processId_, SIGSTOP);
        if (!onXServer || serverAnswers(connection.get()))
            return;
        // Let it finish its grab, and try again once the server answers.
        ::kill(processId_, SIGCONT);
        serverAnswers(connection.get());
    }
}

ProcessStall::~ProcessStall()
{
    if (processId_ > 0)
        ::kill(processId_, SIGCONT);
}

} // namespace testsupport
