#include "Voxtide/shell/guide/AccessibilityOverlayPanel.h"

#include "Voxtide/shell/FloatingPanelWindow.h"

#include <QMouseEvent>
#include <QWindow>

AccessibilityOverlayPanel::AccessibilityOverlayPanel(QWidget* contentView)
    : contentView_(contentView)
{
    configureFloatingPanel(this);
    contentView_->setParent(this);
    contentView_->setGeometry(rect());
}

void AccessibilityOverlayPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    contentView_->setGeometry(rect());
}

void AccessibilityOverlayPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The window manager moves the window where it can (with its snapping); else it follows here.
    if (windowHandle() != nullptr && windowHandle()->startSystemMove())
        return;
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
