#include "Voxtide/toolkit/VoxtideRecordingIconEngine.h"

#include "Voxtide/toolkit/VoxtideMenuBarIcon.h"

#include <QPainter>
#include <QPixmap>
#include <algorithm>

void VoxtideRecordingIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    // Drawn through a transparent pixmap: the bars' clear blend would otherwise punch holes into
    // whatever the painter already holds.
    const qreal scale = painter->device() == nullptr ? 1 : painter->device()->devicePixelRatio();
    painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
}

QPixmap VoxtideRecordingIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1);
}

QPixmap VoxtideRecordingIconEngine::scaledPixmap(const QSize& size, QIcon::Mode, QIcon::State, qreal scale)
{
    // The image is square: it fills the shorter side of the size asked for.
    const qreal ratio = std::min(size.width(), size.height()) * scale / VoxtideMenuBarIcon::side;
    QPixmap pixmap = QPixmap::fromImage(VoxtideMenuBarIcon::recordingImage(ratio));
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

QList<QSize> VoxtideRecordingIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    const int side = int(VoxtideMenuBarIcon::side);
    return {QSize(side, side)};
}

QIconEngine* VoxtideRecordingIconEngine::clone() const
{
    return new VoxtideRecordingIconEngine;
}

QString VoxtideRecordingIconEngine::key() const
{
    return QStringLiteral("VoxtideRecordingIconEngine");
}
