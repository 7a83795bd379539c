#include "Voxtide/toolkit/VoxtideShape.h"

#include <QPainter>
#include <algorithm>

namespace {

// How far from the corner a continuous corner starts, in corner radii.
constexpr qreal continuousReach = 1.528;
// Where the curve's control points lie, in corner radii from the corner: chosen so the curve's
// deepest point sits where a circular corner of the same radius has it.
constexpr qreal continuousControl = 0.272;

} // namespace

QPainterPath VoxtideShape::continuousRect(const QRectF& rect, qreal radius)
{
    const qreal halfShortSide = std::min(rect.width(), rect.height()) / 2;
    if (radius <= 0 || rect.isEmpty()) {
        QPainterPath path;
        path.addRect(rect);
        return path;
    }
    const qreal reach = radius * continuousReach;
    if (reach > halfShortSide) {
        QPainterPath path;
        const qreal circular = std::min(radius, halfShortSide);
        path.addRoundedRect(rect, circular, circular);
        return path;
    }
    const qreal control = radius * continuousControl;
    const qreal l = rect.left();
    const qreal t = rect.top();
    const qreal r = rect.right();
    const qreal b = rect.bottom();
    QPainterPath path;
    path.moveTo(l + reach, t);
    path.lineTo(r - reach, t);
    path.cubicTo(r - control, t, r, t + control, r, t + reach);
    path.lineTo(r, b - reach);
    path.cubicTo(r, b - control, r - control, b, r - reach, b);
    path.lineTo(l + reach, b);
    path.cubicTo(l + control, b, l, b - control, l, b - reach);
    path.lineTo(l, t + reach);
    path.cubicTo(l, t + control, l + control, t, l + reach, t);
    path.closeSubpath();
    return path;
}

QPainterPath VoxtideShape::capsule(const QRectF& rect)
{
    const qreal radius = std::min(rect.width(), rect.height()) / 2;
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void VoxtideShape::strokeInside(QPainter& painter, const QRectF& rect, qreal radius, qreal width,
    const QColor& color)
{
    if (width <= 0)
        return;
    // The band between the shape and the same shape shrunk by the width: exact for any corner style.
    const QRectF inner = rect.adjusted(width, width, -width, -width);
    const QPainterPath band = continuousRect(rect, radius)
                                  .subtracted(continuousRect(inner, std::max<qreal>(0, radius - width)));
    painter.fillPath(band, color);
}
