/*
 * Presents the pill window to accessibility as an application window with exactly one child, the
 * pill element. The pill's interface is built and registered with Qt in the constructor and
 * removed by id in the destructor, and a factory installed once maps each hosting view to this
 * class.
 */
#include "Voxtide/shell/hud/VoxtideHUDWindowAccessible.h"

#include "Voxtide/shell/hud/VoxtideHUDAccessible.h"
#include "Voxtide/shell/hud/VoxtideHUDHostingView.h"

#include <QCoreApplication>
#include <mutex>

namespace {

QAccessibleInterface* makeInterface(const QString&, QObject* object)
{
    // Any other object gets nullptr, so Qt's other factories handle it.
    if (auto* view = qobject_cast<VoxtideHUDHostingView*>(object))
        return new VoxtideHUDWindowAccessible(view);
    return nullptr;
}

} // namespace

// pill_ is registered at once; the registry then owns it, and pillId_ is what the destructor
// deletes it by.
VoxtideHUDWindowAccessible::VoxtideHUDWindowAccessible(VoxtideHUDHostingView* view)
    : QAccessibleObject(view)
    , pill_(new VoxtideHUDAccessible(view))
    , pillId_(QAccessible::registerAccessibleInterface(pill_))
{
}

VoxtideHUDWindowAccessible::~VoxtideHUDWindowAccessible()
{
    QAccessible::deleteAccessibleInterface(pillId_);
}

void VoxtideHUDWindowAccessible::installFactory()
{
    static std::once_flag installed;
    // A static once_flag installs the factory a single time, also when several windows call this.
    std::call_once(installed, [] { QAccessible::installFactory(makeInterface); });
}

VoxtideHUDHostingView* VoxtideHUDWindowAccessible::view() const
{
    // The object is always the hosting view this interface was built for, so the static cast
    // holds.
    return static_cast<VoxtideHUDHostingView*>(object());
}

QWindow* VoxtideHUDWindowAccessible::window() const
{
    return view();
}

QAccessibleInterface* VoxtideHUDWindowAccessible::parent() const
{
    // The window's parent is the application's interface, as for any top-level window.
    return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
}

QAccessibleInterface* VoxtideHUDWindowAccessible::child(int index) const
{
    return index == 0 ? pill_ : nullptr;
}

int VoxtideHUDWindowAccessible::childCount() const
{
    return 1;
}

int VoxtideHUDWindowAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    return child == pill_ ? 0 : -1;
}

QAccessibleInterface* VoxtideHUDWindowAccessible::childAt(int x, int y) const
{
    // Hit testing compares the point with the pill's rectangle in the same coordinates that rect()
    // reports.
    return pill_->rect().contains(x, y) ? pill_ : nullptr;
}

QString VoxtideHUDWindowAccessible::text(QAccessible::Text kind) const
{
    // Only the name is answered, taken from the window title; every other text kind is empty.
    return kind == QAccessible::Name ? view()->title() : QString();
}

QRect VoxtideHUDWindowAccessible::rect() const
{
    return view()->geometry();
}

QAccessible::Role VoxtideHUDWindowAccessible::role() const
{
    return QAccessible::Window;
}

QAccessible::State VoxtideHUDWindowAccessible::state() const
{
    QAccessible::State state;
    // The window is reported invisible exactly while the hosting view is hidden.
    state.invisible = !view()->isVisible();
    return state;
}
