/*
 * Draws a one-point border-coloured line across the widget, inset equally at both ends, and
 * exposes itself to assistive technologies as a separator.
 */
#include "Voxtide/toolkit/VoxtideRowDivider.h"

#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QPainter>

VoxtideRowDivider::VoxtideRowDivider(QWidget* parent)
    : QWidget(parent)
{
    VoxtideAccessibleWidget::installFactory();
    // Expands horizontally to span its container; the fixed height keeps the one-point hint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    VoxtideTheme::followAppearance(this);
}

QAccessibleInterface* VoxtideRowDivider::makeAccessible()
{
    return new VoxtideAccessibleWidget(this, QAccessible::Separator);
}

void VoxtideRowDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(inset, 0, width() - 2 * inset, 1), VoxtideTheme::border.resolved());
}
