#include "Voxtide/shell/hud/VoxtideHUDPanel.h"

#include "Voxtide/shell/FloatingPanelWindow.h"

VoxtideHUDPanel::VoxtideHUDPanel(QWidget* contentView)
    : contentView_(contentView)
{
    configureFloatingPanel(this);
    contentView_->setParent(this);
    contentView_->setGeometry(rect());
}

void VoxtideHUDPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    contentView_->setGeometry(rect());
}
