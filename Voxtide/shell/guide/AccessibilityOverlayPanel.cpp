#include "Voxtide/shell/guide/AccessibilityOverlayPanel.h"

#include <QMouseEvent>

void AccessibilityOverlayPanel::mousePressEvent(QMouseEvent* event)
{
    // Moved here, so it moves whether or not a window manager manages the panel.
    if (event->button() != Qt::LeftButton)
        return VoxtideHUDPanel::mousePressEvent(event);
    grabbedAt_ = event->position().toPoint();
}

void AccessibilityOverlayPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (grabbedAt_)
        move(event->globalPosition().toPoint() - *grabbedAt_);
}

void AccessibilityOverlayPanel::mouseReleaseEvent(QMouseEvent*)
{
    grabbedAt_.reset();
}
