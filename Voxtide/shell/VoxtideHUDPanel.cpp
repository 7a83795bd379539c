/*
 * Hosts one content view in a frameless, always-on-top, translucent tool window that takes no
 * focus, keeping the view sized to the whole window.
 */
#include "Voxtide/shell/VoxtideHUDPanel.h"

VoxtideHUDPanel::VoxtideHUDPanel(QWidget* contentView)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , contentView_(contentView)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    contentView_->setParent(this);
    contentView_->setGeometry(rect());
}

void VoxtideHUDPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The child has no layout, so it is fitted again after every resize.
    contentView_->setGeometry(rect());
}
