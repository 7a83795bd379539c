#pragma once

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPoint>
#include <QRegion>
#include <QSize>
#include <algorithm>
#include <vector>

// A floating panel's pixels sorted by the outline of what it draws: those well inside it, those
// well outside it, and those within a pixel and a half of its edge, which antialiasing blends and
// a shape may take or leave.
struct OutlinePixels {
    std::vector<QPoint> inside;
    std::vector<QPoint> outside;
    std::vector<QPoint> edge;

    OutlinePixels(const QPainterPath& outline, const QSize& size)
    {
        QPainterPathStroker stroker;
        stroker.setWidth(3);
        const QPainterPath band = stroker.createStroke(outline);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QPointF centre(x + 0.5, y + 0.5);
                (band.contains(centre) ? edge : outline.contains(centre) ? inside : outside).emplace_back(x, y);
            }
        }
    }

    // Whether region holds every pixel inside the outline and none outside it.
    bool isShapeOf(const QRegion& region) const
    {
        const auto held = [&](const QPoint& point) { return region.contains(point); };
        return std::ranges::all_of(inside, held) && std::ranges::none_of(outside, held);
    }
};
