/*
 * Watches other clients' requests for the text of a named selection that Qt serves, and calls a
 * handler as each one arrives, before Qt answers it. The constructor uses Qt's own xcb connection
 * to intern the selection, CLIPBOARD_MANAGER and the text targets; setTextReadHandler keeps the
 * native event filter installed only while a handler is set. Requests from the client that owns
 * CLIPBOARD_MANAGER are not reported.
 */
#include "Voxtide/platform/linux/X11Selection.h"

#include "Voxtide/platform/linux/X11ClientMatch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace platform {
namespace {

// The targets under which Qt serves a text/plain entry.
constexpr std::array<const char*, 6> textTargetNames {
    "UTF8_STRING", "STRING", "TEXT", "COMPOUND_TEXT", "text/plain", "text/plain;charset=utf-8"};

// Deleter for xcb replies, which are allocated with malloc and released with free.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class Reply>
using ReplyPointer = std::unique_ptr<Reply, FreeReply>;

std::vector<xcb_atom_t> internAtoms(xcb_connection_t* connection, const std::vector<const char*>& names)
{
    std::vector<xcb_intern_atom_cookie_t> cookies;
    // All requests are sent before any reply is awaited, so the names cost one round trip rather
    // than one each.
    for (const char* name : names)
        cookies.push_back(xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name));
    std::vector<xcb_atom_t> atoms;
    for (const xcb_intern_atom_cookie_t& cookie : cookies) {
        const ReplyPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
        // A failed intern yields XCB_ATOM_NONE, so the result keeps one atom per name, in order.
        atoms.push_back(reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE));
    }
    return atoms;
}

} // namespace

X11Selection::X11Selection(const char* selectionName)
{
    const auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Without Qt's X11 connection, connection_ stays null and setTextReadHandler never installs
    // the filter.
    if (x11 == nullptr || x11->connection() == nullptr)
        return;
    connection_ = x11->connection();
    std::vector<const char*> names {selectionName, "CLIPBOARD_MANAGER"};
    names.insert(names.end(), textTargetNames.begin(), textTargetNames.end());
    const std::vector<xcb_atom_t> atoms = internAtoms(connection_, names);
    // Indices follow names: the selection, the manager, then the six text targets.
    selection_ = atoms[0];
    clipboardManager_ = atoms[1];
    textTargets_.assign(atoms.begin() + 2, atoms.end());
}

X11Selection::~X11Selection()
{
    setTextReadHandler({});
}

void X11Selection::setTextReadHandler(std::function<void()> onRead)
{
    if (connection_ == nullptr || QCoreApplication::instance() == nullptr)
        return;
    // The filter sees every event of the program: it is in place only while someone listens.
    if (!onRead_ && onRead)
        QCoreApplication::instance()->installNativeEventFilter(this);
    else if (onRead_ && !onRead)
        QCoreApplication::instance()->removeNativeEventFilter(this);
    onRead_ = std::move(onRead);
}

bool X11Selection::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!onRead_ || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client, so it is masked off before comparing the
    // type.
    if ((event->response_type & ~0x80) != XCB_SELECTION_REQUEST)
        return false;
    const auto* request = static_cast<const xcb_selection_request_event_t*>(message);
    if (request->selection != selection_ || !std::ranges::contains(textTargets_, request->target))
        return false;
    const xcb_window_t manager = ownerOf(clipboardManager_);
    // A request coming from the same client as the CLIPBOARD_MANAGER owner is left to Qt without
    // calling the handler.
    if (manager != XCB_WINDOW_NONE && isSameClient(connection_, request->requestor, manager))
        return false;
    // Qt serves the request once the filter has passed it on.
    onRead_();
    return false;
}

std::uint32_t X11Selection::ownerOf(std::uint32_t selection) const
{
    const ReplyPointer<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection), nullptr));
    // A missing reply gives XCB_WINDOW_NONE, which the filter treats as no manager.
    return reply ? reply->owner : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

} // namespace platform
