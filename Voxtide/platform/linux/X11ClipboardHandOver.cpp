#include "Voxtide/platform/linux/X11ClipboardHandOver.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

// After Qt: Xlib defines macros (None, Bool) that Qt's headers use as names.
#include <X11/Xlib.h>

namespace platform {

void X11ClipboardHandOver::run()
{
    const auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 != nullptr ? x11->display() : nullptr;
    if (display == nullptr)
        return;
    // What the GUI thread asked of the server so far (the windows taken off the screen) goes out
    // now, not after the wait.
    XFlush(display);
    QClipboard* clipboard = QGuiApplication::clipboard();
    const Atom managerSelection = XInternAtom(display, "CLIPBOARD_MANAGER", False);
    if (clipboard->ownsClipboard() && XGetSelectionOwner(display, managerSelection) != 0) {
        // The request comes from the window that owns CLIPBOARD, as Qt's own does: managers take
        // the clipboard over when that window goes. No list of targets goes with it, so the manager
        // saves every one.
        const Window requestor = XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False));
        X11ClipboardHandOver handOver(static_cast<std::uint32_t>(requestor), static_cast<std::uint32_t>(managerSelection));
        XConvertSelection(display, managerSelection, XInternAtom(display, "SAVE_TARGETS", False),
            XInternAtom(display, "VOXTIDE_SAVE_TARGETS", False), requestor, CurrentTime);
        XFlush(display);
        handOver.waitForAnswer(answerLimit);
    }
    if (clipboard->ownsClipboard())
        clipboard->clear(QClipboard::Clipboard);
    if (clipboard->ownsSelection())
        clipboard->clear(QClipboard::Selection);
    XFlush(display);
}

X11ClipboardHandOver::X11ClipboardHandOver(std::uint32_t requestor, std::uint32_t managerSelection)
    : requestor_(requestor)
    , managerSelection_(managerSelection)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11ClipboardHandOver::~X11ClipboardHandOver()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

void X11ClipboardHandOver::waitForAnswer(std::chrono::milliseconds limit)
{
    // Wakes the wait at the limit when nothing else comes. The wait ends when the timer has fired,
    // not by a clock of its own: a coarse timer may fire a little before such a clock's limit, and
    // the wait would then sleep on until any other event came.
    QTimer limitReached;
    limitReached.setSingleShot(true);
    limitReached.start(limit);
    // Only the X server's events are wanted here: the manager's fetches, served by Qt, and its
    // answer. Input and other sockets wait (a later start's request, another quit signal).
    while (!answered_ && limitReached.isActive())
        QCoreApplication::processEvents(
            QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

bool X11ClipboardHandOver::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_SELECTION_NOTIFY)
        return false;
    const auto* notify = static_cast<const xcb_selection_notify_event_t*>(message);
    if (notify->requestor == requestor_ && notify->selection == managerSelection_)
        answered_ = true;
    return false;
}

} // namespace platform
