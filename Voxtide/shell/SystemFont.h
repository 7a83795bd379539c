#pragma once

#include <QApplication>
#include <QFont>

// The desktop's interface font at a size and weight, for the pill's few texts and symbols that
// are not set in the theme's heads-up font (sized in points, as the theme's fonts are).
inline QFont systemFont(qreal pointSize, QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}
