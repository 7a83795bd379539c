/*
 * Paints a faint white disc filling the button with a dimmed cross centred on it; the button is
 * fixed at its side length and carries an accessible name, since it shows no text.
 */
#include "Voxtide/shell/guide/AccessibilityOverlayCloseButton.h"

#include "Voxtide/toolkit/VoxtideSymbols.h"
#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QPainter>

namespace {

constexpr float circleOpacity = 0.1f;
constexpr float crossOpacity = 0.6f;

} // namespace

AccessibilityOverlayCloseButton::AccessibilityOverlayCloseButton(QWidget* parent)
    : QAbstractButton(parent)
{
    // Clicks still work, but the button accepts no keyboard focus, so pressing it leaves focus
    // where it was.
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(side, side);
    setAccessibleName(QStringLiteral("Close"));
}

void AccessibilityOverlayCloseButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor circle = Qt::white;
    circle.setAlphaF(circleOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(circle);
    painter.drawEllipse(rect());
    // Built on the first paint and shared by all later paints and buttons.
    static const QFont font = VoxtideTheme::systemFont(10, QFont::Bold);
    const QSizeF crossSize = VoxtideSymbols::size(VoxtideSymbols::Symbol::xmark, font);
    QRectF cross(QPointF(), crossSize);
    cross.moveCenter(QRectF(rect()).center());
    QColor crossColor = VoxtideTheme::hudText;
    crossColor.setAlphaF(crossOpacity);
    VoxtideSymbols::draw(painter, VoxtideSymbols::Symbol::xmark, cross, font, crossColor);
}
