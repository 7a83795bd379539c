#pragma once

#include <QPainter>
#include <QRectF>
#include <array>

// The five level bars of the listening pill. Their heights are pure functions of the time and the
// level: a ripple that runs through them at silence, raised by the voice, so nothing is kept
// between frames.
class VoxtideHUDLevelBars {
public:
    static constexpr std::array<double, 5> weights { 0.6, 1.0, 1.4, 0.9, 0.5 };
    static constexpr qreal frameWidth = 28;
    static constexpr qreal frameHeight = 20;
    static constexpr qreal barWidth = 2.5;
    static constexpr qreal spacing = 3.5;
    static constexpr double minimumHeight = 4;
    static constexpr double maximumHeight = 20;

    // Height of bar index (0 to 4) at time t (seconds) and level (0 to 1), in points.
    static double barHeight(int index, double t, double level);

    // Draws the bars centred in frame (28 x 20 points).
    static void paint(QPainter& painter, const QRectF& frame, double t, double level);
};
