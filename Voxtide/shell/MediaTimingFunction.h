#pragma once

#include <QEasingCurve>

// The named timing curves of the pill's fades and breathing: cubic Béziers with the control
// points that desktop animation frameworks use for these names.
class MediaTimingFunction {
public:
    static QEasingCurve easeIn() { return bezier(0.42, 0, 1, 1); }
    static QEasingCurve easeOut() { return bezier(0, 0, 0.58, 1); }
    static QEasingCurve easeInEaseOut() { return bezier(0.42, 0, 0.58, 1); }

private:
    static QEasingCurve bezier(qreal x1, qreal y1, qreal x2, qreal y2)
    {
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
        return curve;
    }
};
