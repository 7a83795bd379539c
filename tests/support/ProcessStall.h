#pragma once

#include <QtGlobal>
#include <memory>
#include <sys/types.h>

namespace testsupport {

// Holds another process stopped (SIGSTOP) while it lives, as a program busy with other work, swapped
// out or behind a slow link stalls: what the X server sends it waits in its connection, and it
// answers only once the stall ends (SIGCONT).
//
// A program stopped inside a grab of the X server (GTK takes one for a moment now and then) would
// keep the server from answering anyone, the test included, and the stall would never end. So the
// stop is taken only where the server still answers, and the server is watched while the stall
// lasts: a grab the program asked for just before it stopped may begin once the server reads the
// request. Whenever the server falls silent, the program goes on until its grab is over and is
// stopped again.
class ProcessStall {
public:
    // A process id of 0 or less (a process that did not start) stops nothing.
    explicit ProcessStall(qint64 processId);
    ~ProcessStall();
    ProcessStall(const ProcessStall&) = delete;
    ProcessStall& operator=(const ProcessStall&) = delete;

private:
    struct Watch;

    pid_t processId_;
    std::unique_ptr<Watch> watch_; // none without an X server
};

} // namespace testsupport
