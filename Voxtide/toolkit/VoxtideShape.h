#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

// The rounded shapes the toolkit draws: rectangles with continuous (squircle-like) corners, whose
// curvature eases in from the straight edge instead of jumping to a circle's, and capsules.
class VoxtideShape {
public:
    VoxtideShape() = delete;

    // A rectangle with continuous corners of the given radius. A radius too large for the
    // rectangle's short side gives the capsule-like circular rounding instead.
    static QPainterPath continuousRect(const QRectF& rect, qreal radius);

    // A rectangle whose short ends are half circles.
    static QPainterPath capsule(const QRectF& rect);

    // Strokes the outline of continuousRect(rect, radius) inside its edge, so the line of the given
    // width covers exactly the band just inside the shape.
    static void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, qreal width,
        const QColor& color);
};
