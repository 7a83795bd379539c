/*
 * Draws the pill's three symbols as filled vector paths: size gives a symbol's box from a font
 * size, and draw builds that symbol's path for a box and fills it. Paths are laid out in the box's
 * unit coordinates, and strokes are turned into areas that are cut from or merged with the base
 * shape.
 */
#include "Voxtide/shell/VoxtideHUDSymbol.h"

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <initializer_list>

namespace {

// Proportions of each symbol's box to its font size, and of its strokes to the box.
constexpr qreal circleSymbolScale = 1.1;
constexpr qreal triangleWidthScale = 1.2;
constexpr qreal triangleHeightScale = 1.08;
constexpr qreal crossSymbolScale = 0.78;
constexpr qreal checkStroke = 0.13;
constexpr qreal exclamationStroke = 0.12;
constexpr qreal triangleCornerRadius = 0.1;
constexpr qreal crossStroke = 0.2;

// Maps unit coordinates into the box: (0.5, 1) in a box at (10, 20) sized 8 by 6 lands at (14,
// 26).
QPointF at(const QRectF& box, qreal x, qreal y)
{
    return { box.left() + x * box.width(), box.top() + y * box.height() };
}

QPainterPath stroked(const QPainterPath& line, qreal width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(line);
}

// The first point starts the path and each later point adds a line to it; the path is left open.
QPainterPath polyline(const QRectF& box, std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& point : points) {
        const QPointF placed = at(box, point.x(), point.y());
        if (first)
            path.moveTo(placed);
        else
            path.lineTo(placed);
        first = false;
    }
    return path;
}

QPainterPath checkmarkCircle(const QRectF& box)
{
    QPainterPath circle;
    circle.addEllipse(box);
    const QPainterPath check = polyline(box, { { 0.29, 0.52 }, { 0.44, 0.67 }, { 0.71, 0.36 } });
    // The check, stroked into an area and subtracted, shows as a hole through the disc.
    return circle.subtracted(stroked(check, checkStroke * box.width()));
}

QPainterPath exclamationTriangle(const QRectF& box)
{
    // A triangle with rounded corners: an inset triangle grown by a round stroke.
    const qreal radius = triangleCornerRadius * box.height();
    // The sides are inset 1.4 times as far as top and bottom: with a box height of 20 the radius
    // is 2, so the triangle sits 2.8 in from each side and 2 from top and bottom.
    const QRectF inner = box.adjusted(radius * 1.4, radius, -radius * 1.4, -radius);
    QPainterPath triangle = polyline(inner, { { 0.5, 0 }, { 1, 1 }, { 0, 1 } });
    triangle.closeSubpath();
    // A round stroke twice the radius wide reaches one radius outside each edge, growing the
    // triangle back out with rounded corners.
    QPainterPath rounded = triangle.united(stroked(triangle, 2 * radius));
    const qreal stroke = exclamationStroke * box.height();
    QPainterPath mark = stroked(polyline(box, { { 0.5, 0.36 }, { 0.5, 0.62 } }), stroke);
    mark.addEllipse(at(box, 0.5, 0.78), stroke * 0.6, stroke * 0.6);
    return rounded.subtracted(mark);
}

QPainterPath cross(const QRectF& box)
{
    const qreal stroke = crossStroke * box.width();
    // Insetting by half the stroke keeps the round caps inside the box.
    const QRectF inner = box.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    QPainterPath lines = polyline(inner, { { 0, 0 }, { 1, 1 } });
    lines.addPath(polyline(inner, { { 1, 0 }, { 0, 1 } }));
    return stroked(lines, stroke);
}

} // namespace

QSizeF VoxtideHUDSymbol::size(Name name, qreal pointSize)
{
    switch (name) {
    case Name::checkmarkCircleFill:
        return { circleSymbolScale * pointSize, circleSymbolScale * pointSize };
    case Name::exclamationmarkTriangleFill:
        return { triangleWidthScale * pointSize, triangleHeightScale * pointSize };
    case Name::xmark:
        return { crossSymbolScale * pointSize, crossSymbolScale * pointSize };
    }
    return {};
}

void VoxtideHUDSymbol::draw(QPainter& painter, Name name, const QRectF& box, const QColor& colour)
{
    QPainterPath shape;
    switch (name) {
    case Name::checkmarkCircleFill:
        shape = checkmarkCircle(box);
        break;
    case Name::exclamationmarkTriangleFill:
        shape = exclamationTriangle(box);
        break;
    case Name::xmark:
        shape = cross(box);
        break;
    }
    // Simplifying merges overlapping subpaths, such as the two crossing strokes, into one outline
    // before filling.
    painter.fillPath(shape.simplified(), colour);
}
