/*
 * Wraps one widget in a floating panel, keeping the widget the panel's size and remaking the
 * panel's shape whenever its size changes or it shows.
 */
#include "Voxtide/shell/hud/VoxtideHUDPanel.h"

VoxtideHUDPanel::VoxtideHUDPanel(QWidget* contentView, std::function<QPainterPath()> outline)
    : contentView_(contentView)
    // The content fills the panel, so its coordinates are the panel's.
    , shape_(this, std::move(outline))
{
    configureFloatingPanel(this);
    // Reparenting makes the panel own the widget and show it.
    contentView_->setParent(this);
    contentView_->setGeometry(rect());
}

void VoxtideHUDPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    contentView_->setGeometry(rect());
    shape_.update();
}

void VoxtideHUDPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The shape is remade on show as well, because the panel may be resized while hidden.
    shape_.update();
}
