#include "Voxtide/shell/hud/VoxtideHUDAccessible.h"

#include "Voxtide/shell/hud/VoxtideHUDHostingView.h"

#include <mutex>

namespace {

QAccessibleInterface* makeInterface(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<VoxtideHUDHostingView*>(object))
        return new VoxtideHUDAccessible(view);
    return nullptr;
}

} // namespace

VoxtideHUDAccessible::VoxtideHUDAccessible(VoxtideHUDHostingView* view)
    : QAccessibleWidget(view, QAccessible::StaticText)
{
}

void VoxtideHUDAccessible::installFactory()
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(makeInterface); });
}

VoxtideHUDHostingView* VoxtideHUDAccessible::view() const
{
    return static_cast<VoxtideHUDHostingView*>(widget());
}

QAccessible::Role VoxtideHUDAccessible::role() const
{
    return view()->rootView().isButton() ? QAccessible::Button : QAccessible::StaticText;
}

QString VoxtideHUDAccessible::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Name)
        return view()->rootView().accessibilityLabel();
    return QAccessibleWidget::text(kind);
}

int VoxtideHUDAccessible::childCount() const
{
    // The dot, bars and label are drawn, not separate elements: the pill reads as one.
    return 0;
}

QStringList VoxtideHUDAccessible::actionNames() const
{
    return view()->rootView().isButton() ? QStringList { pressAction() } : QStringList {};
}

void VoxtideHUDAccessible::doAction(const QString& actionName)
{
    if (actionName == pressAction())
        view()->rootView().click();
}
