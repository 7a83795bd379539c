// AT-SPI comes first: its GLib headers use the word "signals", which Qt defines as a keyword.
#include <atspi/atspi.h>

#include "Voxtide/platform/linux/AtspiFocusedElement.h"

#include "Voxtide/platform/FrontApplication.h"
#include "Voxtide/platform/PlatformService.h"
#include "Voxtide/platform/linux/ProcessIdMatch.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QWindow>
#include <chrono>
#include <memory>
#include <unistd.h>

namespace platform {
namespace {

// An application that does not answer must not hold up the trigger for long.
constexpr std::chrono::milliseconds answerTimeout { 800 };
// What AT-SPI allows an application that is still starting.
constexpr std::chrono::milliseconds startupTimeout { 15000 };
// Deeper than any real window; stops a broken tree that points back at itself.
constexpr int maximumDepth = 64;

struct ObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, ObjectUnref>;

struct ErrorSlot {
    GError* error = nullptr;
    ~ErrorSlot() { g_clear_error(&error); }
    GError** operator&() { return &error; }
    explicit operator bool() const { return error != nullptr; }
};

bool serviceReady()
{
    static const bool ready = [] {
        // 0: connected now, 1: already connected; anything else: no accessibility bus.
        if (atspi_init() > 1)
            return false;
        atspi_set_timeout(static_cast<gint>(answerTimeout.count()), static_cast<gint>(startupTimeout.count()));
        return true;
    }();
    return ready;
}

QString roleNameOf(AtspiRole role, bool isMultiLine)
{
    switch (role) {
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_PASSWORD_TEXT:
        return "AXTextField";
    case ATSPI_ROLE_TEXT:
        // Qt reports its one-line fields as text too, without the multi-line state.
        return isMultiLine ? "AXTextArea" : "AXTextField";
    case ATSPI_ROLE_TERMINAL:
        return "AXTextArea";
    case ATSPI_ROLE_COMBO_BOX:
        return "AXComboBox";
    default:
        return {};
    }
}

// What a read-only element offers: nothing to type into.
FocusedElement::Description readOnly()
{
    FocusedElement::Description description;
    description.isValueSettable = false;
    return description;
}

struct Focused {
    GObjectPtr<AtspiAccessible> element;
    GObjectPtr<AtspiStateSet> states;
    bool hasText = false;
};

// Depth first through the showing part of node's subtree; stops at a focused element with text.
void findFocused(AtspiAccessible* node, Focused& found, int depth)
{
    GObjectPtr<AtspiStateSet> states(atspi_accessible_get_state_set(node));
    if (!states || !atspi_state_set_contains(states.get(), ATSPI_STATE_SHOWING))
        return;
    // Lists and tables that manage their descendants can hold thousands of rows.
    const bool managesDescendants = atspi_state_set_contains(states.get(), ATSPI_STATE_MANAGES_DESCENDANTS);
    if (atspi_state_set_contains(states.get(), ATSPI_STATE_FOCUSED)) {
        const bool hasText = atspi_accessible_is_text(node);
        if (!found.element || hasText) {
            found = { GObjectPtr<AtspiAccessible>(ATSPI_ACCESSIBLE(g_object_ref(node))), std::move(states), hasText };
            if (hasText)
                return;
        }
    }
    if (depth >= maximumDepth || managesDescendants)
        return;
    ErrorSlot error;
    const gint count = atspi_accessible_get_child_count(node, &error);
    for (gint index = 0; !error && index < count && !found.hasText; ++index) {
        ErrorSlot childError;
        GObjectPtr<AtspiAccessible> child(atspi_accessible_get_child_at_index(node, index, &childError));
        if (child)
            findFocused(child.get(), found, depth + 1);
    }
}

FocusedElement::Description describeAtspi(const Focused& found)
{
    if (atspi_state_set_contains(found.states.get(), ATSPI_STATE_READ_ONLY))
        return readOnly();
    ErrorSlot error;
    const AtspiRole role = atspi_accessible_get_role(found.element.get(), &error);
    return {
        .role = error ? QString() : roleNameOf(role, atspi_state_set_contains(found.states.get(), ATSPI_STATE_MULTI_LINE)),
        .hasSelectedTextRange = found.hasText,
        .hasInsertionPointLineNumber = found.hasText,
        .isValueSettable = atspi_state_set_contains(found.states.get(), ATSPI_STATE_EDITABLE) != 0,
        .isTerminal = !error && role == ATSPI_ROLE_TERMINAL,
    };
}

FocusedElement::Description describeQt(QAccessibleInterface* element)
{
    const QAccessible::State state = element->state();
    if (state.readOnly)
        return readOnly();
    QString role;
    switch (element->role()) {
    case QAccessible::EditableText:
        role = state.multiLine ? "AXTextArea" : "AXTextField";
        break;
    case QAccessible::Terminal:
        role = "AXTextArea";
        break;
    case QAccessible::ComboBox:
        role = "AXComboBox";
        break;
    default:
        break;
    }
    const bool hasText = element->textInterface() != nullptr;
    return { .role = role,
        .hasSelectedTextRange = hasText,
        .hasInsertionPointLineNumber = hasText,
        .isValueSettable = bool(state.editable),
        .isTerminal = element->role() == QAccessible::Terminal };
}

} // namespace

std::expected<FocusedElement::Description, FocusedElement::Failure> AtspiFocusedElement::describe()
{
    // Only a framed window of ours holds the user's keyboard; the tray icon's frameless window
    // counts as focused whenever the tray hands it the focus, while the user types elsewhere.
    if (const QWindow* window = QGuiApplication::focusWindow(); window && !window->flags().testFlag(Qt::FramelessWindowHint)) {
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(QGuiApplication::focusObject());
        if (element == nullptr)
            return std::unexpected(Failure::noFocusedElement);
        return describeQt(element);
    }
    if (!serviceReady())
        return std::unexpected(Failure::serviceUnavailable);
    GObjectPtr<AtspiAccessible> desktop(atspi_get_desktop(0));
    ErrorSlot error;
    const gint applications = desktop ? atspi_accessible_get_child_count(desktop.get(), &error) : 0;
    if (!desktop || error)
        return std::unexpected(Failure::serviceUnavailable);

    // Only the program that owns the active window can hold the focus; when it is known but not on
    // the bus, nothing can be known about its focus.
    const std::optional<std::int64_t> front = Service<FrontApplication>::get().processId();
    bool isFrontOnBus = false;
    Focused found;
    for (gint a = 0; a < applications && !found.hasText; ++a) {
        ErrorSlot appError;
        GObjectPtr<AtspiAccessible> application(atspi_accessible_get_child_at_index(desktop.get(), a, &appError));
        if (!application)
            continue;
        const std::int64_t process = atspi_accessible_get_process_id(application.get(), &appError);
        if (appError || isSameProcess(process, getpid()) || (front && !isSameProcess(process, *front)))
            continue;
        isFrontOnBus = true;
        ErrorSlot windowsError;
        const gint windows = atspi_accessible_get_child_count(application.get(), &windowsError);
        for (gint w = 0; !windowsError && w < windows && !found.hasText; ++w) {
            ErrorSlot windowError;
            GObjectPtr<AtspiAccessible> window(atspi_accessible_get_child_at_index(application.get(), w, &windowError));
            if (!window)
                continue;
            GObjectPtr<AtspiStateSet> states(atspi_accessible_get_state_set(window.get()));
            if (states && atspi_state_set_contains(states.get(), ATSPI_STATE_ACTIVE))
                findFocused(window.get(), found, 0);
        }
    }
    if (front && !isFrontOnBus)
        return std::unexpected(Failure::serviceUnavailable);
    if (!found.element)
        return std::unexpected(Failure::noFocusedElement);
    return describeAtspi(found);
}

} // namespace platform
