#pragma once

#include <QColor>

// A colour that follows the desktop's appearance: one plain colour for the dark appearance, one
// for the light. It is resolved each time something is painted, so a change of appearance takes
// effect with the next repaint.
struct VoxtideColor {
    QColor dark;
    QColor light;

    // The value for the appearance the desktop draws in now.
    QColor resolved() const;
    QColor resolved(bool isDark) const { return isDark ? dark : light; }
};
