#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QtGlobal>

namespace testsupport {

// A sound server address that answers nothing, which this process's sound clients are pointed at
// while it lives: a socket that takes every connection and never answers, as a stopped or hung
// server does (silent), or one where nobody listens (missing).
class UnansweringSoundServer {
public:
    enum class Kind { silent, missing };

    explicit UnansweringSoundServer(Kind kind = Kind::silent)
        : previous_(qgetenv("PULSE_SERVER"))
    {
        isReady_ = kind == Kind::missing || socket_.listen(folder_.filePath("native"));
        qputenv("PULSE_SERVER", "unix:" + folder_.filePath("native").toUtf8());
    }
    ~UnansweringSoundServer() { qputenv("PULSE_SERVER", previous_); }

    UnansweringSoundServer(const UnansweringSoundServer&) = delete;
    UnansweringSoundServer& operator=(const UnansweringSoundServer&) = delete;

    // Whether the address is in place (a silent one listens).
    bool isReady() const { return isReady_; }

private:
    QByteArray previous_;
    QTemporaryDir folder_;
    QLocalServer socket_;
    bool isReady_ = false;
};

} // namespace testsupport
