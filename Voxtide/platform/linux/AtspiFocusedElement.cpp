#include "Voxtide/platform/linux/AtspiFocusedElement.h"

#include "Voxtide/platform/FrontApplication.h"
#include "Voxtide/platform/PlatformService.h"
#include "Voxtide/platform/linux/AtspiFocusTracker.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QWindow>
#include <chrono>

namespace platform {
namespace {

// The longest the caller waits while the tracker looks through a program that has not reported
// its focus yet: a small program answers within a few milliseconds, and the trigger's cue must
// follow the key press within 100 ms.
constexpr std::chrono::milliseconds lookLimit {50};

FocusedElement::Description describeQt(QAccessibleInterface* element)
{
    const QAccessible::State state = element->state();
    if (state.readOnly)
        return FocusedElement::Description::readOnly();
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

AtspiFocusedElement::AtspiFocusedElement()
    : tracker_(std::make_unique<AtspiFocusTracker>())
{
}

AtspiFocusedElement::~AtspiFocusedElement() = default;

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
    const std::optional<std::int64_t> front = Service<FrontApplication>::get().processId();
    if (const auto answer = tracker_->focusOf(front, QDeadlineTimer(lookLimit)))
        return *answer;
    return std::unexpected(Failure::serviceUnavailable);
}

} // namespace platform
