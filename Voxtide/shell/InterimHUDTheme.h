#pragma once

#include <QColor>
#include <QFont>

// Stand-in for the toolkit's heads-up tokens until the toolkit is merged.
struct InterimHUDTheme {
    static QColor hudFill() { return QColor(28, 28, 32); }
    static QColor hudStroke() { return QColor(56, 56, 62); }
    static QColor hudText() { return QColor(255, 255, 255); }
    static QColor hudRecord() { return QColor(255, 77, 87); }
    static QFont hudFont()
    {
        QFont font;
        font.setPixelSize(14);
        font.setWeight(QFont::DemiBold);
        return font;
    }
};
using VoxtideTheme = InterimHUDTheme;
