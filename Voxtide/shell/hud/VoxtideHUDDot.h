#pragma once

#include <QPainter>
#include <QRectF>
#include <chrono>
#include <optional>

// The pill's status dot: a breathing recording dot, a stop square, a quiet working dot or a cross.
// The recording and stop halos swell and shrink while the dot is on screen, unless the desktop
// asks for reduced motion.
//
// Threads: GUI thread only.
class VoxtideHUDDot {
public:
    enum class Look { recording, stop, working, cancel };
    using Clock = std::chrono::steady_clock;

    static constexpr qreal side = 18;
    static constexpr std::chrono::milliseconds breathingHalfPeriod { 800 };
    static constexpr qreal haloScaleIn = 0.8;
    static constexpr qreal haloScaleOut = 1.1;

    // The dot has been put on screen at now: the halo starts breathing, unless motion is reduced.
    void startBreathing(Clock::time_point now);

    // The halo's scale at now (1 when motion is reduced).
    qreal haloScale(Clock::time_point now) const;
    // Whether the halo's scale changes with the time.
    bool breathes() const;

    // Draws look centred in frame (18 x 18 points).
    void paint(QPainter& painter, const QRectF& frame, Look look, Clock::time_point now) const;

private:
    std::optional<Clock::time_point> breathingSince_;
};
