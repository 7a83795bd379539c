/*
 * Builds each pictogram as one area to fill: lines become outlines through a round-capped stroker,
 * circles become discs or rings, and pieces are merged by union or cut out by subtraction, so a
 * single fillPath in one colour draws the whole symbol. size gives a symbol's natural box from the
 * font's em, while path scales every coordinate from the rect it is given and takes only the line
 * weight from the font.
 */
#include "Voxtide/toolkit/VoxtideSymbols.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <initializer_list>

namespace {

using Symbol = VoxtideSymbols::Symbol;

// Line weight in ems at the regular weight and its growth up to bold, close to a text glyph's stems.
constexpr qreal regularStroke = 0.075;
constexpr qreal boldExtraStroke = 0.045;

// A font sized in pixels gives its pixel size directly; one sized in points is converted at the
// font's DPI, e.g. 12 points at 96 DPI is 16 pixels.
qreal emPixels(const QFont& font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * QFontMetricsF(font).fontDpi() / 72.0;
}

qreal strokeWidth(const QFont& font)
{
    // 0 at Normal and 1 at Bold, below 0 for lighter weights and above 1 for heavier ones: a
    // 13-pixel em gives lines of 0.975 pixels at Normal and 1.56 at Bold.
    const qreal boldness = (font.weight() - QFont::Normal) / qreal(QFont::Bold - QFont::Normal);
    return emPixels(font) * (regularStroke + boldExtraStroke * boldness);
}

// The outline of a line through points, with round ends and joins.
QPainterPath strokeOf(std::initializer_list<QPointF> points, qreal width)
{
    // The polyline is left open, so its two ends get round caps; the triangle repeats its apex,
    // and the overlapping round caps there look like a round join.
    QPainterPath line;
    line.addPolygon(QPolygonF(points));
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(line);
}

QPainterPath ringOf(const QPointF& centre, qreal radius, qreal width)
{
    QPainterPath outer;
    outer.addEllipse(centre, radius, radius);
    QPainterPath inner;
    inner.addEllipse(centre, radius - width, radius - width);
    return outer.subtracted(inner);
}

QPainterPath discOf(const QPointF& centre, qreal radius)
{
    QPainterPath disc;
    disc.addEllipse(centre, radius, radius);
    return disc;
}

QPainterPath checkmark(const QPointF& c, qreal r, qreal width)
{
    return strokeOf({c + QPointF(-0.42 * r, 0.02 * r), c + QPointF(-0.12 * r, 0.32 * r),
                        c + QPointF(0.42 * r, -0.30 * r)},
        width);
}

QPainterPath cross(const QPointF& c, qreal half, qreal width)
{
    return strokeOf({c + QPointF(-half, -half), c + QPointF(half, half)}, width)
        .united(strokeOf({c + QPointF(half, -half), c + QPointF(-half, half)}, width));
}

// The exclamation mark inside the warning triangle: a stem and a dot.
QPainterPath exclamation(const QRectF& box, qreal width)
{
    const qreal x = box.center().x();
    return strokeOf({QPointF(x, box.top() + 0.40 * box.height()),
                        QPointF(x, box.top() + 0.64 * box.height())},
        width)
        .united(discOf(QPointF(x, box.top() + 0.80 * box.height()), width * 0.65));
}

QPainterPath triangleOutline(const QRectF& box, qreal width)
{
    const QPointF apex(box.center().x(), box.top());
    return strokeOf({apex, box.bottomRight(), box.bottomLeft(), apex}, width);
}

QPainterPath filledTriangle(const QRectF& box, qreal width)
{
    QPainterPath inside;
    // The interior is united with the stroked outline so the filled triangle keeps the outline's
    // rounded corners and half-line overhang.
    inside.addPolygon(QPolygonF({QPointF(box.center().x(), box.top()), box.bottomRight(), box.bottomLeft()}));
    inside.closeSubpath();
    return triangleOutline(box, width).united(inside);
}

} // namespace

QSizeF VoxtideSymbols::size(Symbol symbol, const QFont& font)
{
    const qreal em = emPixels(font);
    switch (symbol) {
    case Symbol::chevronUp:
    case Symbol::chevronDown:
        return {0.86 * em, 0.50 * em};
    case Symbol::checkmarkCircle:
    case Symbol::checkmarkCircleFill:
    case Symbol::xmarkCircleFill:
    case Symbol::arrowDownCircle:
        return {1.17 * em, 1.17 * em};
    case Symbol::xmark:
        return {0.80 * em, 0.80 * em};
    case Symbol::exclamationmarkTriangle:
    case Symbol::exclamationmarkTriangleFill:
        return {1.25 * em, 1.12 * em};
    case Symbol::arrowUp:
        return {0.88 * em, 1.08 * em};
    case Symbol::trash:
        return {1.00 * em, 1.18 * em};
    }
    return {};
}

QPainterPath VoxtideSymbols::path(Symbol symbol, const QRectF& rect, const QFont& font)
{
    const qreal w = strokeWidth(font);
    // Lines are centred half a line inside rect so that nothing spills over its edge.
    const QRectF box = rect.adjusted(w / 2, w / 2, -w / 2, -w / 2);
    const QPointF c = box.center();
    // r is half the box's short side, so a radius of r + w / 2 reaches the rect's own edge: the
    // circled symbols' rings and discs touch rect on its short side.
    const qreal r = std::min(box.width(), box.height()) / 2;
    switch (symbol) {
    case Symbol::chevronUp:
        return strokeOf({box.bottomLeft(), QPointF(c.x(), box.top()), box.bottomRight()}, w);
    case Symbol::chevronDown:
        return strokeOf({box.topLeft(), QPointF(c.x(), box.bottom()), box.topRight()}, w);
    case Symbol::checkmarkCircle:
        return ringOf(c, r + w / 2, w).united(checkmark(c, r, w));
    case Symbol::checkmarkCircleFill:
        // The fill variants subtract the mark from a solid disc, so the mark shows whatever lies
        // beneath rather than a second colour.
        return discOf(c, r + w / 2).subtracted(checkmark(c, r, w));
    case Symbol::xmark:
        return cross(c, r, w);
    case Symbol::xmarkCircleFill:
        // The cross is scaled to 0.32 r to sit inside the disc, while the bare xmark spans the
        // whole box.
        return discOf(c, r + w / 2).subtracted(cross(c, 0.32 * r, w));
    case Symbol::exclamationmarkTriangle:
        return triangleOutline(box, w).united(exclamation(box, w));
    case Symbol::exclamationmarkTriangleFill:
        // The cut-out exclamation uses 1.15 times the line width, a heavier mark than the one
        // drawn over the outlined triangle.
        return filledTriangle(box, w).subtracted(exclamation(box, w * 1.15));
    case Symbol::arrowUp:
        // The head's arms drop 0.45 of the box's width below the top, so the head's angle depends
        // on the width alone, whatever the height.
        return strokeOf({QPointF(c.x(), box.bottom()), QPointF(c.x(), box.top())}, w)
            .united(strokeOf({QPointF(box.left(), box.top() + 0.45 * box.width()), QPointF(c.x(), box.top()),
                                 QPointF(box.right(), box.top() + 0.45 * box.width())},
                w));
    case Symbol::arrowDownCircle:
        return ringOf(c, r + w / 2, w)
            .united(strokeOf({c + QPointF(0, -0.48 * r), c + QPointF(0, 0.44 * r)}, w))
            .united(strokeOf({c + QPointF(-0.34 * r, 0.10 * r), c + QPointF(0, 0.44 * r),
                                 c + QPointF(0.34 * r, 0.10 * r)},
                w));
    // The lid line lies at 16% of the height with a handle between 34% insets above it; the body
    // narrows from 10% insets at the lid to 18% at the bottom; two ribs at 0.85 of the line width
    // run from 22% below the lid to 16% above the bottom.
    case Symbol::trash: {
        const qreal lidY = box.top() + 0.16 * box.height();
        const qreal l = box.left();
        const qreal rt = box.right();
        const qreal wd = box.width();
        QPainterPath bin = strokeOf({QPointF(l, lidY), QPointF(rt, lidY)}, w);
        bin = bin.united(strokeOf({QPointF(l + 0.34 * wd, lidY), QPointF(l + 0.34 * wd, box.top()),
                                      QPointF(rt - 0.34 * wd, box.top()), QPointF(rt - 0.34 * wd, lidY)},
            w));
        bin = bin.united(strokeOf({QPointF(l + 0.10 * wd, lidY), QPointF(l + 0.18 * wd, box.bottom()),
                                      QPointF(rt - 0.18 * wd, box.bottom()), QPointF(rt - 0.10 * wd, lidY)},
            w));
        const qreal top = lidY + 0.22 * box.height();
        const qreal bottom = box.bottom() - 0.16 * box.height();
        for (const qreal x : {l + 0.38 * wd, rt - 0.38 * wd})
            bin = bin.united(strokeOf({QPointF(x, top), QPointF(x, bottom)}, w * 0.85));
        return bin;
    }
    }
    return {};
}

void VoxtideSymbols::draw(QPainter& painter, Symbol symbol, const QRectF& rect, const QFont& font,
    const QColor& color)
{
    // save and restore keep the antialiasing hint out of the caller's painter state.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path(symbol, rect, font), color);
    painter.restore();
}
