#include "Voxtide/toolkit/VoxtideRowDivider.h"

#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QPainter>

VoxtideRowDivider::VoxtideRowDivider(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    VoxtideTheme::followAppearance(this);
}

void VoxtideRowDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(inset, 0, width() - 2 * inset, 1), VoxtideTheme::border.resolved());
}
