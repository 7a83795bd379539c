#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QSizeF>

// The few system symbols the pill shows, drawn as vector shapes so they stay sharp at any scale.
// Filled symbols have their inner mark cut out, so the pill's own fill shows through it.
class VoxtideHUDSymbol {
public:
    enum class Name { checkmarkCircleFill, exclamationmarkTriangleFill, xmark };

    // The symbol's box when set in a font of pointSize points.
    static QSizeF size(Name name, qreal pointSize);
    // Draws the symbol filling box.
    static void draw(QPainter& painter, Name name, const QRectF& box, const QColor& colour);
};
