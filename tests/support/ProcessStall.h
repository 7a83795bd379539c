#pragma once

#include <QtGlobal>
#include <sys/types.h>

namespace testsupport {

// Holds another process stopped (SIGSTOP) while it lives, as a program busy with other work, swapped
// out or behind a slow link stalls: what the X server sends it waits in its connection, and it
// answers only once the stall ends (SIGCONT).
//
// A program stopped inside a grab of the X server (GTK takes one for a moment now and then) would
// keep the server from answering anyone, the test included, and the stall would never end: the
// stop is taken back and tried again until the server answers while the program stands.
class ProcessStall {
public:
    // A process id of 0 or less (a process that did not start) stops nothing.
    explicit ProcessStall(qint64 processId);
    ~ProcessStall();
    ProcessStall(const ProcessStall&) = delete;
    ProcessStall& operator=(const ProcessStall&) = delete;

private:
    pid_t processId_;
};

} // namespace testsupport
