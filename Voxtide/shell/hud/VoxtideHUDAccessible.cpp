/*
 * Answers each query from the hosting window's root view at the moment it is asked, so the name,
 * the role and the press action follow the models with no state beyond the window pointer.
 */
#include "Voxtide/shell/hud/VoxtideHUDAccessible.h"

#include "Voxtide/shell/hud/VoxtideHUDHostingView.h"

VoxtideHUDAccessible::VoxtideHUDAccessible(VoxtideHUDHostingView* view)
    : view_(view)
{
}

bool VoxtideHUDAccessible::isValid() const
{
    return view_ != nullptr;
}

QWindow* VoxtideHUDAccessible::window() const
{
    return view_;
}

QAccessibleInterface* VoxtideHUDAccessible::parent() const
{
    return QAccessible::queryAccessibleInterface(view_);
}

QString VoxtideHUDAccessible::text(QAccessible::Text kind) const
{
    return kind == QAccessible::Name ? view_->rootView().accessibilityLabel() : QString();
}

QRect VoxtideHUDAccessible::rect() const
{
    // The capsule is found in window coordinates from the window's size, rounded outward to whole
    // pixels, then moved by the window's position into screen coordinates.
    const QRectF capsule = view_->rootView().capsule(QRectF(QPointF(0, 0), QSizeF(view_->size())));
    return capsule.toAlignedRect().translated(view_->position());
}

QAccessible::Role VoxtideHUDAccessible::role() const
{
    return view_->rootView().isButton() ? QAccessible::Button : QAccessible::StaticText;
}

QAccessible::State VoxtideHUDAccessible::state() const
{
    QAccessible::State state;
    state.invisible = !view_->isVisible();
    return state;
}

void* VoxtideHUDAccessible::interface_cast(QAccessible::InterfaceType type)
{
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList VoxtideHUDAccessible::actionNames() const
{
    return view_->rootView().isButton() ? QStringList { pressAction() } : QStringList {};
}

void VoxtideHUDAccessible::doAction(const QString& actionName)
{
    // isButton is checked again, so a press that arrives when clicking would do nothing is
    // ignored.
    if (actionName == pressAction() && view_->rootView().isButton())
        view_->rootView().click();
}
