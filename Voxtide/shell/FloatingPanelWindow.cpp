#include "Voxtide/shell/FloatingPanelWindow.h"

#include "Voxtide/platform/DesktopCompositing.h"
#include "Voxtide/platform/PlatformService.h"

#include <QSurfaceFormat>
#include <QWidget>
#include <QWindow>

namespace {

// Window managers stack a focused full-screen window above every window they manage, hide another
// program's utility windows while it is inactive, and keep windows to one workspace: the panel
// bypasses the window manager, so it stays where it is put, above everything, on every workspace.
constexpr Qt::WindowFlags panelFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
    | Qt::WindowDoesNotAcceptFocus | Qt::BypassWindowManagerHint;

} // namespace

void configureFloatingPanel(QWidget* window)
{
    window->setWindowFlags(panelFlags);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setFocusPolicy(Qt::NoFocus);
}

void configureFloatingPanel(QWindow* window)
{
    window->setFlags(panelFlags);
    // What Qt::WA_ShowWithoutActivating sets on a widget's window.
    window->setProperty("_q_showWithoutActivating", true);
    // An alpha channel gets the window a visual with one, so the corners around a shape stay clear.
    QSurfaceFormat format = window->format();
    format.setAlphaBufferSize(8);
    window->setFormat(format);
}

FloatingPanelShape::FloatingPanelShape(QWidget* window, std::function<QPainterPath()> outline)
    : FloatingPanelShape([window](const QRegion& mask) { window->setMask(mask); }, std::move(outline))
{
}

FloatingPanelShape::FloatingPanelShape(QWindow* window, std::function<QPainterPath()> outline)
    : FloatingPanelShape([window](const QRegion& mask) { window->setMask(mask); }, std::move(outline))
{
}

FloatingPanelShape::FloatingPanelShape(std::function<void(const QRegion&)> setMask, std::function<QPainterPath()> outline)
    : setMask_(std::move(setMask))
    , outline_(std::move(outline))
{
}

FloatingPanelShape::~FloatingPanelShape()
{
    QObject::disconnect(watch_);
}

void FloatingPanelShape::update()
{
    auto& compositing = platform::Service<platform::DesktopCompositing>::get();
    if (watched_ != &compositing) {
        QObject::disconnect(watch_);
        watched_ = &compositing;
        watch_ = QObject::connect(&compositing, &platform::DesktopCompositing::changed, [this] { update(); });
    }
    // The pixels whose centres the outline holds: those the drawing covers at least about half.
    // An empty mask gives the window back its whole rectangle.
    const QRegion mask = compositing.isCompositing()
        ? QRegion()
        : QRegion(outline_().toFillPolygon().toPolygon(), Qt::WindingFill);
    if (applied_ == mask)
        return;
    applied_ = mask;
    setMask_(mask);
}
