#pragma once

#include <QProcess>
#include <QTemporaryDir>

namespace testsupport {

// xfce4-clipman on the session's X server, with a history of its own (it keeps one across runs
// under the user's folders), for as long as this object lives.
class ClipboardManagerProcess {
public:
    ClipboardManagerProcess();
    ~ClipboardManagerProcess();
    ClipboardManagerProcess(const ClipboardManagerProcess&) = delete;
    ClipboardManagerProcess& operator=(const ClipboardManagerProcess&) = delete;

    // Waits until the manager has claimed CLIPBOARD_MANAGER, as it does once it is ready.
    bool waitUntilReady();

    // Whether any clipboard manager has claimed CLIPBOARD_MANAGER on the session's X server.
    static bool isRunning();

private:
    QTemporaryDir folders_;
    QProcess process_;
};

} // namespace testsupport
