#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

class QPainter;

// The small pictograms the views draw beside their texts (chevrons, check marks, crosses, a warning
// triangle, a bin, arrows), drawn as vector shapes. Like a glyph, a symbol takes its size from a
// font's point size and its line weight from the font's weight.
class VoxtideSymbols {
public:
    VoxtideSymbols() = delete;

    enum class Symbol {
        chevronUp,
        chevronDown,
        checkmarkCircle,
        checkmarkCircleFill,
        xmark,
        xmarkCircleFill,
        exclamationmarkTriangle,
        exclamationmarkTriangleFill,
        arrowUp,
        arrowDownCircle,
        trash,
    };

    // The symbol's natural size in font.
    static QSizeF size(Symbol symbol, const QFont& font);

    // The area the symbol covers inside rect, to be filled.
    static QPainterPath path(Symbol symbol, const QRectF& rect, const QFont& font);

    static void draw(QPainter& painter, Symbol symbol, const QRectF& rect, const QFont& font,
        const QColor& color);
};
