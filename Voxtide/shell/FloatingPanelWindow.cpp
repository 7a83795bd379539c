#include "Voxtide/shell/FloatingPanelWindow.h"

#include <QWidget>

void configureFloatingPanel(QWidget* window)
{
    // Window managers stack a focused full-screen window above every window they manage, hide
    // another program's utility windows while it is inactive, and keep windows to one workspace:
    // the panel bypasses the window manager, so it stays where it is put, above everything, on
    // every workspace.
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
        | Qt::BypassWindowManagerHint);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setFocusPolicy(Qt::NoFocus);
}
