#pragma once

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <chrono>
#include <expected>

// Keeps the program to one per user session, since two would both see the trigger key and paste
// twice. The claim is a lock file in the user's runtime folder, held for the object's life: of
// starts at the same moment only one takes it, and a program that was killed leaves a lock that
// the next start finds stale. The holder listens on a local socket beside it; a later start asks
// it there to open its settings window instead of running. A holder that is quitting listens no
// more: a start then waits for it to give up the claim and takes it.
//
// Threads: GUI thread only.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    // How long a later start waits for the holder's answer, or for a holder that quits to end.
    static constexpr int replyTimeoutMs = 2000;
    // How often a later start looks again for the socket of a holder that is still starting.
    static constexpr std::chrono::milliseconds connectRetryInterval {20};

    enum class Claim {
        // This process is now the session's one program.
        claimed,
        // Another one runs and has taken the request to show its settings window.
        handedOver,
        // Another one runs and has the request, but did not answer in time (stopped or hard at
        // work): it shows its settings window once it reads the request.
        unanswered,
        // Another one holds the claim but did not listen in time (starting, or quitting and not
        // ended yet): it has no request.
        unreachable,
    };

    // How the session's claim went; why it cannot be made, when the lock file cannot be taken (a
    // runtime folder that is missing or not writable): nothing would keep a second start out then.
    std::expected<Claim, QString> claim();
    // The program quits: later starts are no longer heard, and wait for the claim instead.
    void stopListening();
    // Gives the claim up before the object goes, for a program that still has work to finish: a
    // start then runs at once.
    void release();

    // The socket's path: $XDG_RUNTIME_DIR (else the temporary folder, with the user id) / voxtide.
    static QString socketPath();
    // The lock file's path: the socket's, with ".lock" after it.
    static QString lockPath();

signals:
    // Another start asked this program to open its settings window.
    void activationRequested();

private:
    void listen();
    static Claim askRunningInstance(const QDeadlineTimer& deadline);

    QLockFile lock_ {lockPath()};
    // Declared after the lock: the socket goes before the claim is given up.
    QLocalServer server_;
};
