#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <array>

class QPainter;

// The status item's two images. While a dictation records: a white rounded square with four level
// bars cut out of it, drawn in code at 18 by 18 points, in its own colours. At all other times: the
// "menubar-idle" artwork, a mask image that the tray tints to suit the panel.
class VoxtideMenuBarIcon {
public:
    VoxtideMenuBarIcon() = delete;

    // One level bar, in points, y growing downward: its horizontal position and its two ends.
    struct Bar {
        qreal x;
        qreal y0;
        qreal y1;
    };

    static constexpr qreal side = 18;
    static constexpr std::array<Bar, 4> bars{{
        {5.4, 7.5, 10.5},
        {7.8, 5.25, 12.75},
        {10.2, 6.5, 11.5},
        {12.6, 8.0, 10.0},
    }};
    static constexpr QRectF square{1, 1, 16, 16};
    static constexpr qreal squareRadius = 4.75;
    static constexpr qreal barWidth = 1.5;

    static inline const QString idleResource = QStringLiteral(":/menubar-idle.svg");

    // Draws the recording image in the painter's 18 by 18 point space; the bars erase what lies
    // beneath them, so draw onto a transparent image. Answers false, drawing nothing, when there is
    // no painter or it is not painting.
    static bool drawRecordingIcon(QPainter* painter);

    // The recording image at a device pixel ratio.
    static QImage recordingImage(qreal devicePixelRatio);
    // The recording image for the tray, sharp at every size and scale; not a mask.
    static QIcon recordingIcon();
    // The idle image, marked as a mask.
    static QIcon idleIcon() { return maskIcon(idleResource); }
    // The image at path marked as a mask; an empty icon, also marked, when there is no such image.
    static QIcon maskIcon(const QString& path);
};
