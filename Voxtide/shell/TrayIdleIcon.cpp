/*
 * Builds the tray's idle keycap by recolouring the toolkit's mask artwork at each listed pixel
 * size, drawing a rim-coloured copy shifted one pixel in four directions beneath a copy in the
 * chosen colour.
 */
#include "Voxtide/shell/TrayIdleIcon.h"

#include "Voxtide/toolkit/VoxtideMenuBarIcon.h"

#include <QPainter>
#include <QPixmap>

namespace {

// The mask's shape filled with one colour.
QImage tinted(const QImage& mask, const QColor& colour)
{
    QImage image = mask;
    QPainter painter(&image);
    // SourceIn keeps the mask's alpha and replaces its colour, so only the shape is filled.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
    return image;
}

} // namespace

QColor TrayIdleIcon::textColour(bool isDarkPanel)
{
    return isDarkPanel ? QColor(Qt::white) : QColor(Qt::black);
}

QIcon TrayIdleIcon::make(const QColor& colour)
{
    const QIcon mask = VoxtideMenuBarIcon::idleIcon();
    if (mask.isNull())
        return {};
    // The rim takes the opposite shade: a colour of lightness 40 gets a white rim, one of
    // lightness 200 a black rim.
    QColor rim = colour.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
    rim.setAlpha(rimAlpha);
    QIcon icon;
    for (const int side : pixelSizes) {
        const QImage shape = mask.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage image(shape.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        const QImage rimShape = tinted(shape, rim);
        // Four one-pixel shifts, without diagonals, leave a thin outline showing around the shape.
        for (const QPoint offset : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)})
            painter.drawImage(offset, rimShape);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(QPoint(0, 0), tinted(shape, colour));
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
