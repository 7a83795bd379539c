/*
 * Starts xfce4-clipman with its XDG cache, config and data folders inside a temporary directory,
 * and judges readiness by asking the X server whether anyone owns the CLIPBOARD_MANAGER selection.
 */
#include "tests/support/ClipboardManagerProcess.h"

#include "tests/support/EventLoop.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>

namespace testsupport {

ClipboardManagerProcess::ClipboardManagerProcess()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Each folder is named after its variable in the temporary directory, so the manager reads no
    // history from the user's folders.
    for (const char* variable : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        environment.insert(variable, folders_.filePath(variable));
    process_.setProcessEnvironment(environment);
    process_.start("xfce4-clipman", {});
}

ClipboardManagerProcess::~ClipboardManagerProcess()
{
    process_.kill();
    process_.waitForFinished();
}

bool ClipboardManagerProcess::waitUntilReady()
{
    return runEventLoopUntil(isRunning);
}

bool ClipboardManagerProcess::isRunning()
{
    // Without an X11 native interface the answer is false.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr
        && XGetSelectionOwner(x11->display(), XInternAtom(x11->display(), "CLIPBOARD_MANAGER", False)) != None;
}

} // namespace testsupport
