/*
 * Paints a rounded panel: the theme surface colour fills the shape, then a one-point outline is
 * stroked inside the same edge, and any laid-out children sit on top of it.
 */
#include "Voxtide/settings/welcome/WelcomeSurfaceBox.h"

#include "Voxtide/toolkit/VoxtideShape.h"
#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QPainter>

WelcomeSurfaceBox::WelcomeSurfaceBox(qreal cornerRadius, VoxtideColor outline, QWidget* parent)
    : QWidget(parent)
    , cornerRadius_(cornerRadius)
    , outline_(outline)
{
    VoxtideTheme::followAppearance(this);
}

void WelcomeSurfaceBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Both colours are resolved on each paint, so a repaint picks up the current appearance.
    painter.fillPath(VoxtideShape::continuousRect(rect(), cornerRadius_), VoxtideTheme::surface.resolved());
    VoxtideShape::strokeInside(painter, rect(), cornerRadius_, 1, outline_.resolved());
}
