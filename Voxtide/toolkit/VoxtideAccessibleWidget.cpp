/*
 * Gives widgets that draw their own parts an element tree. A factory, installed once, asks any
 * Source object for its element. VoxtideAccessibleWidget then lists the drawn parts as its first
 * children, registered with Qt and kept by id, ahead of the real child widgets unless those are
 * hidden. Child indexes of the widgets are shifted by the part count, so both kinds share one
 * numbering. partChanged announces a change to a part.
 */
#include "Voxtide/toolkit/VoxtideAccessibleWidget.h"

#include <mutex>
#include <utility>

namespace {

// The class name is ignored; for any object that is not a Source, the answer is null.
QAccessibleInterface* makeInterface(const QString&, QObject* object)
{
    if (auto* source = dynamic_cast<VoxtideAccessibleWidget::Source*>(object))
        return source->makeAccessible();
    return nullptr;
}

} // namespace

void VoxtideAccessibleWidget::installFactory()
{
    static std::once_flag installed;
    // call_once keeps repeated calls from adding the factory a second time.
    std::call_once(installed, [] { QAccessible::installFactory(makeInterface); });
}

void VoxtideAccessibleWidget::partChanged(QWidget* widget, int index)
{
    // Nothing is announced while no assistive technology is active.
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(widget);
    QAccessibleInterface* part = element != nullptr ? element->child(index) : nullptr;
    if (part == nullptr)
        return;
    QAccessibleEvent nameChanged(part, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
    // Only checkable parts get a state event, and it marks just the checked flag as changed.
    if (part->state().checkable) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent stateChanged(part, changed);
        QAccessible::updateAccessibility(&stateChanged);
    }
}

VoxtideAccessibleWidget::VoxtideAccessibleWidget(QWidget* widget, QAccessible::Role role, QList<Part> parts,
    std::function<void()> press, bool hidesChildWidgets)
    : QAccessibleWidget(widget, role)
    , press_(std::move(press))
    , hidesChildWidgets_(hidesChildWidgets)
{
    for (Part& part : parts)
        parts_.append(QAccessible::registerAccessibleInterface(new VoxtideAccessibleElement(widget, std::move(part))));
}

VoxtideAccessibleWidget::~VoxtideAccessibleWidget()
{
    // The parts leave the registry together with this element.
    for (const QAccessible::Id part : std::as_const(parts_))
        QAccessible::deleteAccessibleInterface(part);
}

int VoxtideAccessibleWidget::childCount() const
{
    // For example, 2 parts and 3 child widgets give 5 children, or 2 when child widgets are
    // hidden.
    return int(parts_.size()) + (hidesChildWidgets_ ? 0 : QAccessibleWidget::childCount());
}

QAccessibleInterface* VoxtideAccessibleWidget::child(int index) const
{
    if (index < 0)
        return nullptr;
    if (index < parts_.size())
        return QAccessible::accessibleInterface(parts_[index]);
    // With 2 parts, index 3 asks the base class for child widget 1.
    return hidesChildWidgets_ ? nullptr : QAccessibleWidget::child(index - int(parts_.size()));
}

int VoxtideAccessibleWidget::indexOfChild(const QAccessibleInterface* child) const
{
    for (qsizetype i = 0; i < parts_.size(); ++i)
        if (QAccessible::accessibleInterface(parts_[i]) == child)
            return int(i);
    if (hidesChildWidgets_)
        return -1;
    const int index = QAccessibleWidget::indexOfChild(child);
    // With 2 parts, child widget 0 comes back as index 2.
    return index < 0 ? -1 : index + int(parts_.size());
}

QAccessibleInterface* VoxtideAccessibleWidget::childAt(int x, int y) const
{
    for (const QAccessible::Id id : parts_)
        if (QAccessibleInterface* part = QAccessible::accessibleInterface(id); part->rect().contains(x, y))
            return part;
    return hidesChildWidgets_ ? nullptr : QAccessibleWidget::childAt(x, y);
}

QString VoxtideAccessibleWidget::action() const
{
    // A combo box's own action shows its menu; any other role presses.
    return role() == QAccessible::ComboBox ? showMenuAction() : pressAction();
}

QStringList VoxtideAccessibleWidget::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    if (press_)
        names.prepend(action());
    return names;
}

void VoxtideAccessibleWidget::doAction(const QString& actionName)
{
    // Any other action, or the own action on a disabled widget, goes to the base class.
    if (press_ && actionName == action() && widget()->isEnabled())
        press_();
    else
        QAccessibleWidget::doAction(actionName);
}
