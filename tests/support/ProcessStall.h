#pragma once

#include <QtGlobal>
#include <csignal>
#include <sys/types.h>

namespace testsupport {

// Holds another process stopped (SIGSTOP) while it lives, as a program busy with other work, swapped
// out or behind a slow link stalls: what the X server sends it waits in its connection, and it
// answers only once the stall ends (SIGCONT).
class ProcessStall {
public:
    // A process id of 0 or less (a process that did not start) stops nothing.
    explicit ProcessStall(qint64 processId)
        : processId_(static_cast<pid_t>(processId))
    {
        if (processId_ > 0)
            ::kill(processId_, SIGSTOP);
    }
    ~ProcessStall()
    {
        if (processId_ > 0)
            ::kill(processId_, SIGCONT);
    }
    ProcessStall(const ProcessStall&) = delete;
    ProcessStall& operator=(const ProcessStall&) = delete;

private:
    pid_t processId_;
};

} // namespace testsupport
