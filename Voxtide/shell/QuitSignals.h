#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

// Turns SIGINT, SIGTERM and SIGHUP (a terminal's Control+C, the end of the desktop session, a
// closed terminal) into the program's ordinary quit, so the key grabs are released and the
// clipboard is handed on as after the menu's "Quit". The signal handler only writes a byte to a
// pipe; the GUI thread reads it.
//
// Threads: GUI thread only; one instance per process.
class QuitSignals final : public QObject {
    Q_OBJECT
public:
    QuitSignals();
    ~QuitSignals() override;

    // Installs the handlers; false when the pipe or a handler cannot be set up.
    bool install();

signals:
    void received();

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};
