#pragma once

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
// it there to open its settings window instead of running.
//
// Threads: GUI thread only.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    static constexpr int replyTimeoutMs = 2000;
    // How often a later start looks again for the socket of a holder that is still starting.
    static constexpr std::chrono::milliseconds connectRetryInterval {20};

    // True when this process is now the session's one program; false when another one runs and
    // was asked to show its settings window; why not, when the lock file cannot be taken (a runtime
    // folder that is missing or not writable): nothing would keep a second start out then.
    std::expected<bool, QString> claim();

    // The socket's path: $XDG_RUNTIME_DIR (else the temporary folder, with the user id) / voxtide.
    static QString socketPath();
    // The lock file's path: the socket's, with ".lock" after it.
    static QString lockPath();

signals:
    // Another start asked this program to open its settings window.
    void activationRequested();

private:
    void listen();
    static bool askRunningInstance();

    QLockFile lock_ {lockPath()};
    // Declared after the lock: the socket goes before the claim is given up.
    QLocalServer server_;
};
