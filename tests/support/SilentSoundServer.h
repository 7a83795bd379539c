#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QtGlobal>

namespace testsupport {

// A sound server that takes every connection and never answers, as a stopped or hung one does:
// this process's sound clients are pointed at it while it lives.
class SilentSoundServer {
public:
    SilentSoundServer()
        : previous_(qgetenv("PULSE_SERVER"))
    {
        listening_ = socket_.listen(folder_.filePath("native"));
        qputenv("PULSE_SERVER", "unix:" + folder_.filePath("native").toUtf8());
    }
    ~SilentSoundServer() { qputenv("PULSE_SERVER", previous_); }

    SilentSoundServer(const SilentSoundServer&) = delete;
    SilentSoundServer& operator=(const SilentSoundServer&) = delete;

    bool isListening() const { return listening_; }

private:
    QByteArray previous_;
    QTemporaryDir folder_;
    QLocalServer socket_;
    bool listening_ = false;
};

} // namespace testsupport
