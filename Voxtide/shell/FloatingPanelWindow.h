#pragma once

#include <QMetaObject>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <functional>
#include <optional>

class QWidget;
class QWindow;

namespace platform {
class DesktopCompositing;
}

// Makes a top-level widget or window a floating panel: frameless, above every other window
// (full-screen ones included) on every workspace, never hidden by the window manager, never taking
// the keyboard focus nor activating the program, and clear wherever it draws nothing. The pill
// (a bare window) and the accessibility guide (a widget) share it.
void configureFloatingPanel(QWidget* window);
void configureFloatingPanel(QWindow* window);

// Gives a floating panel the shape of what it draws where no compositing manager runs, since the
// display then shows the clear pixels around the drawing black; where one runs, the panel keeps
// its whole rectangle, so the drawing's soft edges stay. It follows a compositing manager that
// starts or stops while the panel exists.
//
// Threads: GUI thread only.
class FloatingPanelShape {
public:
    // outline answers the outline of what the window draws, in the window's coordinates.
    FloatingPanelShape(QWidget* window, std::function<QPainterPath()> outline);
    FloatingPanelShape(QWindow* window, std::function<QPainterPath()> outline);
    ~FloatingPanelShape();
    FloatingPanelShape(const FloatingPanelShape&) = delete;
    FloatingPanelShape& operator=(const FloatingPanelShape&) = delete;

    // Shapes the window for the desktop as it is now; called whenever the outline may have changed
    // (a resize, a show, a new state).
    void update();

private:
    FloatingPanelShape(std::function<void(const QRegion&)> setMask, std::function<QPainterPath()> outline);

    std::function<void(const QRegion&)> setMask_;
    std::function<QPainterPath()> outline_;
    // The desktop's compositing as last asked: the program or a test may install another since.
    QPointer<platform::DesktopCompositing> watched_;
    QMetaObject::Connection watch_;
    // The mask the window has (an empty region for none); none before the first update.
    std::optional<QRegion> applied_;
};
