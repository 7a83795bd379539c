/*
 * Draws the status dot in one of four looks and times its halo. startBreathing records when
 * breathing began, unless the motion preference asks for less; haloScale turns the time since then
 * into a scale eased between haloScaleIn and haloScaleOut, and paint uses it for the halo of the
 * recording and stop looks. The motion preference is read again on each call.
 */
#include "Voxtide/shell/hud/VoxtideHUDDot.h"

#include "Voxtide/platform/MotionPreference.h"
#include "Voxtide/platform/PlatformService.h"
#include "Voxtide/shell/MediaTimingFunction.h"
#include "Voxtide/toolkit/VoxtideSymbols.h"
#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QPainterPath>
#include <cmath>

namespace {

constexpr qreal haloOpacity = 0.35;
constexpr qreal recordingCoreSide = 10;
constexpr qreal recordingCoreRadius = 5;
constexpr qreal stopCoreSide = 8;
constexpr qreal stopCoreRadius = 2;
constexpr qreal workingSide = 10;
constexpr qreal cancelPointSize = 10;

bool reducesMotion()
{
    return platform::Service<platform::MotionPreference>::get().prefersReducedMotion();
}

QRectF centred(const QPointF& centre, qreal side)
{
    return { centre.x() - side / 2, centre.y() - side / 2, side, side };
}

QColor withOpacity(QColor colour, qreal opacity)
{
    // Replaces the alpha rather than scaling it; the colour is a copy, so the theme colour is left
    // as it is.
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

} // namespace

void VoxtideHUDDot::startBreathing(Clock::time_point now)
{
    // With reduced motion no start is kept, so breathes() stays false and the halo never moves.
    if (reducesMotion())
        return;
    breathingSince_ = now;
}

qreal VoxtideHUDDot::haloScale(Clock::time_point now) const
{
    if (reducesMotion())
        return 1.0;
    // Before breathing starts the halo rests at its inner scale.
    if (!breathingSince_)
        return haloScaleIn;
    // Eased from in to out over one half period, then back, for as long as the dot is shown.
    const double halves = std::chrono::duration<double>(now - *breathingSince_) / breathingHalfPeriod;
    const double within = halves - std::floor(halves);
    // Example: 2.25 half periods gives within 0.25 on an even half, read forward; 3.25 falls on an
    // odd half, so the curve is read at 0.75 on the way back.
    const bool returning = static_cast<long long>(std::floor(halves)) % 2 == 1;
    static const QEasingCurve curve = MediaTimingFunction::easeInEaseOut();
    const qreal progress = curve.valueForProgress(returning ? 1 - within : within);
    return haloScaleIn + (haloScaleOut - haloScaleIn) * progress;
}

bool VoxtideHUDDot::breathes() const
{
    return breathingSince_.has_value() && !reducesMotion();
}

void VoxtideHUDDot::paint(QPainter& painter, const QRectF& frame, Look look, Clock::time_point now) const
{
    const QPointF centre = frame.center();
    const auto drawHalo = [&] {
        QPainterPath halo;
        halo.addEllipse(centred(centre, side * haloScale(now)));
        painter.fillPath(halo, withOpacity(VoxtideTheme::hudRecord, haloOpacity));
    };
    const auto drawCore = [&](qreal coreSide, qreal radius) {
        QPainterPath core;
        core.addRoundedRect(centred(centre, coreSide), radius, radius);
        painter.fillPath(core, VoxtideTheme::hudRecord);
    };
    switch (look) {
    case Look::recording:
        drawHalo();
        // Side 10 with radius 5 makes the recording core a circle; stop's side 8 with radius 2
        // makes a rounded square.
        drawCore(recordingCoreSide, recordingCoreRadius);
        break;
    case Look::stop:
        drawHalo();
        drawCore(stopCoreSide, stopCoreRadius);
        break;
    case Look::working: {
        QPainterPath dot;
        dot.addEllipse(centred(centre, workingSide));
        painter.fillPath(dot, withOpacity(VoxtideTheme::hudText, haloOpacity));
        break;
    }
    case Look::cancel: {
        const QFont font = VoxtideTheme::systemFont(cancelPointSize, QFont::Bold);
        const QSizeF size = VoxtideSymbols::size(VoxtideSymbols::Symbol::xmark, font);
        const QRectF box(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
        VoxtideSymbols::draw(painter, VoxtideSymbols::Symbol::xmark, box, font, VoxtideTheme::hudText);
        break;
    }
    }
}
