/*
 * Paints the recording status image into an 18-point square coordinate space and delivers it in
 * two forms. One is a raster image at a chosen pixel ratio. The other is a QIcon whose engine
 * redraws that image on request. The idle image is loaded from a path and flagged as a mask.
 */
#include "Voxtide/toolkit/VoxtideMenuBarIcon.h"

#include "Voxtide/toolkit/VoxtideRecordingIconEngine.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

bool VoxtideMenuBarIcon::drawRecordingIcon(QPainter* painter)
{
    if (painter == nullptr || !painter->isActive())
        return false;
    // Saving and restoring keeps the Clear composition mode, pen and antialiasing set below from
    // leaking into the caller's later drawing.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(square, squareRadius, squareRadius);
    painter->fillPath(rounded, Qt::white);

    // In Clear mode the stroked bars make their pixels fully transparent, so the bars show
    // whatever lies behind the image.
    painter->setCompositionMode(QPainter::CompositionMode_Clear);
    painter->setPen(QPen(Qt::black, barWidth, Qt::SolidLine, Qt::RoundCap));
    for (const Bar& bar : bars)
        painter->drawLine(QPointF(bar.x, bar.y0), QPointF(bar.x, bar.y1));
    painter->restore();
    return true;
}

QImage VoxtideMenuBarIcon::recordingImage(qreal devicePixelRatio)
{
    // Rounded up so a fractional ratio never cuts off the last row: at ratio 1.25, 18 points give
    // 22.5, hence 23 pixels.
    const int pixels = int(std::ceil(side * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // With the ratio set, the painter works in points, so the fixed 18-point geometry maps onto
    // the larger pixel grid.
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&image);
    drawRecordingIcon(&painter);
    return image;
}

QIcon VoxtideMenuBarIcon::recordingIcon()
{
    return QIcon(new VoxtideRecordingIconEngine);
}

QIcon VoxtideMenuBarIcon::maskIcon(const QString& path)
{
    // A missing file gives a null icon, which is still flagged as a mask below.
    QIcon icon = QFile::exists(path) ? QIcon(path) : QIcon();
    icon.setIsMask(true);
    return icon;
}
