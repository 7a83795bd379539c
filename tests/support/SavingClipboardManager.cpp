/*
 * Opens its own X connection, creates a 1×1 window, claims CLIPBOARD_MANAGER and asks XFixes for
 * clipboard owner changes; a socket notifier on the connection runs handleEvents on the GUI
 * thread. A SAVE_TARGETS request starts a chain: convert TARGETS into the transfer property, then
 * each offered data target in turn through fetchNext, storing each property read in saved_. The
 * requestor is answered only once pending_ runs out. When the clipboard loses its owner and a copy
 * exists, the window takes CLIPBOARD and serves the saved entries.
 */
#include "tests/support/SavingClipboardManager.h"

#include <algorithm>
#include <climits>
#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>

namespace testsupport {

SavingClipboardManager::SavingClipboardManager()
{
    display_ = XOpenDisplay(nullptr);
    // Without a display or XFixes, ready_ stays false and no notifier exists, so no events are
    // ever handled.
    if (display_ == nullptr)
        return;
    int errorBase = 0;
    if (XFixesQueryExtension(display_, &fixesEventBase_, &errorBase) == 0)
        return;
    // Never mapped: it only owns selections and receives the transferred properties.
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
    manager_ = XInternAtom(display_, "CLIPBOARD_MANAGER", False);
    saveTargets_ = XInternAtom(display_, "SAVE_TARGETS", False);
    targets_ = XInternAtom(display_, "TARGETS", False);
    transfer_ = XInternAtom(display_, "SAVING_MANAGER_TRANSFER", False);
    // These targets describe the selection rather than hold its data, so they are never copied.
    for (const char* name : {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS"})
        bookkeeping_.push_back(XInternAtom(display_, name, False));
    XFixesSelectSelectionInput(display_, window_, clipboard_,
        XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask | XFixesSelectionClientCloseNotifyMask);
    XSetSelectionOwner(display_, manager_, window_, CurrentTime);
    // Checked once here; a later loss of CLIPBOARD_MANAGER does not change ready_.
    ready_ = XGetSelectionOwner(display_, manager_) == window_;
    notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { handleEvents(); });
    // Sends the claim and the selection input request before the event loop first runs.
    XFlush(display_);
}

SavingClipboardManager::~SavingClipboardManager()
{
    notifier_.reset();
    if (display_ != nullptr)
        XCloseDisplay(display_);
}

void SavingClipboardManager::handleEvents()
{
    // Replies read by the calls below can bring events along: the queue is emptied each time.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == SelectionRequest) {
            handleSelectionRequest(event.xselectionrequest);
        } else if (event.type == SelectionNotify) {
            handleSelectionNotify(event.xselection);
        } else if (event.type == fixesEventBase_ + XFixesSelectionNotify) {
            // XFixes events come through XNextEvent as a plain XEvent; the extension's event base
            // offsets their type.
            const auto& change = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
            // The owner has given the clipboard up or ended: the saved copy takes its place.
            if (change.owner == 0 && !saved_.empty()) {
                XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
                owns_ = true;
            } else if (change.owner != window_) {
                owns_ = false;
            }
        }
        XFlush(display_);
    }
}

void SavingClipboardManager::handleSelectionRequest(const XSelectionRequestEvent& request)
{
    // A new SAVE_TARGETS replaces any save in progress and starts the copy from empty.
    if (request.selection == manager_ && request.target == saveTargets_) {
        saveRequest_ = request;
        saved_.clear();
        XConvertSelection(display_, clipboard_, targets_, transfer_, window_, CurrentTime);
        return;
    }
    // Requests for other selections, or while another client owns the clipboard, are refused with
    // property None.
    if (request.selection != clipboard_ || !owns_) {
        answer(request, 0);
        return;
    }
    if (request.target == targets_) {
        // TARGETS comes first, then each saved target in the order it was copied.
        std::vector<Atom> offered {targets_};
        for (const Entry& entry : saved_)
            offered.push_back(entry.target);
        XChangeProperty(display_, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(offered.data()), static_cast<int>(offered.size()));
        answer(request, request.property);
        return;
    }
    const auto entry = std::ranges::find(saved_, request.target, &Entry::target);
    // A target that was not copied is refused.
    if (entry == saved_.end()) {
        answer(request, 0);
        return;
    }
    // The data goes back with the type, format and item count it was read with.
    XChangeProperty(display_, request.requestor, request.property, entry->type, entry->format, PropModeReplace,
        reinterpret_cast<const unsigned char*>(entry->data.constData()), static_cast<int>(entry->count));
    answer(request, request.property);
}

void SavingClipboardManager::handleSelectionNotify(const XSelectionEvent& notify)
{
    // Notifications for other windows, or with no save in progress, are ignored.
    if (notify.requestor != window_ || !saveRequest_)
        return;
    // A property of 0 means the owner refused that conversion: the target is skipped and the chain
    // goes on.
    const std::optional<Entry> entry = notify.property == 0 ? std::nullopt : readProperty(notify.target);
    if (notify.target == targets_) {
        pending_.clear();
        // If the owner offers TARGETS, TIMESTAMP, UTF8_STRING and STRING, pending_ becomes
        // UTF8_STRING and STRING.
        if (entry && entry->format == 32) {
            const auto* atoms = reinterpret_cast<const Atom*>(entry->data.constData());
            for (unsigned long i = 0; i < entry->count; ++i)
                if (!std::ranges::contains(bookkeeping_, atoms[i]))
                    pending_.push_back(atoms[i]);
        }
    } else if (entry) {
        saved_.push_back(*entry);
    }
    fetchNext();
}

void SavingClipboardManager::fetchNext()
{
    if (!pending_.empty()) {
        const Atom target = pending_.front();
        pending_.erase(pending_.begin());
        XConvertSelection(display_, clipboard_, target, transfer_, window_, CurrentTime);
        return;
    }
    // Naming the requestor's property tells it the save succeeded.
    answer(*saveRequest_, saveRequest_->property);
    saveRequest_.reset();
    ++saves_;
}

void SavingClipboardManager::answer(const XSelectionRequestEvent& request, Atom property)
{
    XEvent notify {};
    notify.xselection.type = SelectionNotify;
    notify.xselection.requestor = request.requestor;
    notify.xselection.selection = request.selection;
    notify.xselection.target = request.target;
    notify.xselection.property = property;
    notify.xselection.time = request.time;
    XSendEvent(display_, request.requestor, False, NoEventMask, &notify);
}

std::optional<SavingClipboardManager::Entry> SavingClipboardManager::readProperty(Atom target)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // Asks for the whole property in one read and deletes it, so the next conversion starts from
    // nothing; a type of 0 means no property was there.
    if (XGetWindowProperty(display_, window_, transfer_, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format, &count, &remaining, &data)
            != Success
        || type == 0) {
        return std::nullopt;
    }
    // Xlib hands 32-bit items as longs.
    const int itemSize = format == 32 ? static_cast<int>(sizeof(long)) : format / 8;
    // Format 32 with 3 items on 64-bit longs gives 24 bytes; format 8 with 5 items gives 5.
    Entry entry {target, type, format, count, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count) * itemSize)};
    XFree(data);
    return entry;
}

} // namespace testsupport
