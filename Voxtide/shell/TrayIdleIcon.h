#pragma once

#include <QColor>
#include <QIcon>
#include <array>

// The idle keycap for the tray. Trays do not tint mask images as a menu bar does, so the mask is
// painted in the panel's text colour, with a faint rim of the opposite shade that keeps it visible
// on a panel lighter or darker than the desktop's scheme.
class TrayIdleIcon {
public:
    TrayIdleIcon() = delete;

    static constexpr std::array pixelSizes {16, 22, 24, 32, 48, 64};
    static constexpr int rimAlpha = 110;

    // The text colour of a dark or a light panel.
    static QColor textColour(bool isDarkPanel);
    // The keycap in colour; an empty icon when the artwork is missing.
    static QIcon make(const QColor& colour);
};
