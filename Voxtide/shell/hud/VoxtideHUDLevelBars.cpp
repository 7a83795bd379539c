/*
 * Computes each bar's height from the time and the voice level alone, and draws the five bars as
 * one path of rounded rectangles centred in the frame.
 */
#include "Voxtide/shell/hud/VoxtideHUDLevelBars.h"

#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

constexpr double rippleSpeed = 6;     // radians per second
constexpr double rippleLag = 1.1;     // radians behind the left neighbour
constexpr double rippleHeight = 6;
constexpr double voiceHeight = 14;

} // namespace

double VoxtideHUDLevelBars::barHeight(int index, double t, double level)
{
    // a runs from 0 to 1, each bar shifted by rippleLag per index.
    const double a = (std::sin(rippleSpeed * t + rippleLag * index) + 1) * 0.5;
    // Example: index 2, t = 0, level 0.5 gives a = (sin 2.2 + 1) / 2 = 0.904 and h = 4 + 5.43 +
    // 1.4 × 7 = 19.23; at level 1 h is 29.03 and is clamped to 20.
    const double h = minimumHeight + rippleHeight * a + weights[index] * (voiceHeight * level);
    return std::min(maximumHeight, std::max(minimumHeight, h));
}

void VoxtideHUDLevelBars::paint(QPainter& painter, const QRectF& frame, double t, double level)
{
    // 5 × 2.5 + 4 × 3.5 = 26.5 points, which fits the 28-point frame.
    const qreal stackWidth = weights.size() * barWidth + (weights.size() - 1) * spacing;
    qreal x = frame.center().x() - stackWidth / 2;
    QPainterPath bars;
    for (int index = 0; index < static_cast<int>(weights.size()); ++index) {
        const qreal height = barHeight(index, t, level);
        // A corner radius of half the bar's width rounds both ends fully.
        bars.addRoundedRect(QRectF(x, frame.center().y() - height / 2, barWidth, height), barWidth / 2, barWidth / 2);
        x += barWidth + spacing;
    }
    painter.fillPath(bars, VoxtideTheme::hudText);
}
