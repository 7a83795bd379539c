#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

// Keeps the program to one per user session, since two would both see the trigger key and paste
// twice: the first start listens on a local socket in the user's runtime folder, a later start
// finds it there and asks it to open its settings window instead of running.
//
// Threads: GUI thread only.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    static constexpr int replyTimeoutMs = 2000;

    // True when this process is now the session's one program; false when another one runs and
    // was asked to show its settings window.
    bool claim();

    // The socket's path: $XDG_RUNTIME_DIR (else the temporary folder, with the user id) / voxtide.
    static QString socketPath();

signals:
    // Another start asked this program to open its settings window.
    void activationRequested();

private:
    bool askRunningInstance();

    QLocalServer server_;
};
