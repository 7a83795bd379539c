/*
 * Answers assistive-technology queries for one drawn part by combining the Part's callbacks,
 * called afresh on each query, with the live state of the widget held through a QPointer. Once the
 * widget is destroyed the pointer reads null, and the element reports itself invalid and
 * invisible, with no name, an empty rect and no parent.
 */
#include "Voxtide/toolkit/VoxtideAccessibleElement.h"

#include <utility>

VoxtideAccessibleElement::VoxtideAccessibleElement(QWidget* widget, Part part)
    : widget_(widget)
    , part_(std::move(part))
{
}

bool VoxtideAccessibleElement::isValid() const
{
    return widget_ != nullptr;
}

QWindow* VoxtideAccessibleElement::window() const
{
    QAccessibleInterface* parent = this->parent();
    // The window is the widget's own, reached through the widget's element.
    return parent != nullptr ? parent->window() : nullptr;
}

QAccessibleInterface* VoxtideAccessibleElement::parent() const
{
    return widget_ != nullptr ? QAccessible::queryAccessibleInterface(widget_) : nullptr;
}

QAccessibleInterface* VoxtideAccessibleElement::focusChild() const
{
    return nullptr;
}

QString VoxtideAccessibleElement::text(QAccessible::Text kind) const
{
    return kind == QAccessible::Name && widget_ != nullptr ? part_.name() : QString();
}

QRect VoxtideAccessibleElement::rect() const
{
    if (widget_ == nullptr)
        return {};
    const QRect local = part_.rect();
    // Part rects are widget-local and only the corner is mapped, so the size is kept: local (4, 2,
    // 40×16) in a widget at global (100, 50) gives (104, 52, 40×16).
    return {widget_->mapToGlobal(local.topLeft()), local.size()};
}

QAccessible::Role VoxtideAccessibleElement::role() const
{
    return part_.role;
}

QAccessible::State VoxtideAccessibleElement::state() const
{
    QAccessible::State state;
    if (widget_ == nullptr || !widget_->isVisible()) {
        state.invisible = true;
        return state;
    }
    state.disabled = !widget_->isEnabled();
    // Only parts with an isChecked callback are checkable; for the others, checkable and checked
    // stay unset.
    if (part_.isChecked) {
        state.checkable = true;
        state.checked = part_.isChecked();
    }
    return state;
}

void* VoxtideAccessibleElement::interface_cast(QAccessible::InterfaceType type)
{
    // Without a press callback the element offers no action interface at all.
    if (type == QAccessible::ActionInterface && part_.press)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList VoxtideAccessibleElement::actionNames() const
{
    return part_.press ? QStringList{pressAction()} : QStringList{};
}

void VoxtideAccessibleElement::doAction(const QString& actionName)
{
    // A part of a disabled widget is not pressed.
    if (actionName == pressAction() && part_.press && widget_ != nullptr && widget_->isEnabled())
        part_.press();
}
