#include "Voxtide/shell/FloatingPanelWindow.h"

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
