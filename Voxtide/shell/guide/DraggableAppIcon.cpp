/*
 * Shows the application's icon clipped to a rounded square and turns a press-and-move of the
 * primary button into a system drag carrying one URL as a copy. A press only records its position;
 * the drag starts once the pointer has moved beyond a threshold. isDragging() stays true while the
 * nested drag loop runs, and dragEnded is emitted after it returns.
 */
#include "Voxtide/shell/guide/DraggableAppIcon.h"

#include "Voxtide/toolkit/VoxtideMenuBarIcon.h"
#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QDrag>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <utility>

DraggableAppIcon::DraggableAppIcon(QUrl appURL, qreal iconSize, QWidget* parent)
    : QWidget(parent)
    , appURL_(std::move(appURL))
    , iconSize_(iconSize)
{
    const int side = static_cast<int>(std::lround(iconSize_));
    setFixedSize(side, side);
    setCursor(Qt::OpenHandCursor);
}

QPixmap DraggableAppIcon::applicationIcon(qreal side, qreal devicePixelRatio)
{
    const QIcon windowIcon = QGuiApplication::windowIcon();
    const QSize size(static_cast<int>(std::lround(side)), static_cast<int>(std::lround(side)));
    // The window icon wins when one is set; the keycap resource is the fallback.
    if (!windowIcon.isNull())
        return windowIcon.pixmap(size, devicePixelRatio);
    // The keycap artwork is a mask: colour it so it shows on the dark bar.
    QPixmap keycap = QIcon(VoxtideMenuBarIcon::idleResource).pixmap(size, devicePixelRatio);
    QPainter painter(&keycap);
    // Source-in keeps the artwork's alpha but replaces every pixel's colour with the theme's text
    // colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(keycap.rect(), VoxtideTheme::hudText);
    return keycap;
}

QRectF DraggableAppIcon::clipRect() const
{
    return QRectF(rect()).adjusted(clipInset, clipInset, -clipInset, -clipInset);
}

void DraggableAppIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(clipRect(), cornerRadius, cornerRadius);
    painter.save();
    painter.setClipPath(clip);
    // The pixmap is requested at the widget's device pixel ratio so it stays sharp on dense
    // screens, and the rounded clip trims its corners.
    painter.drawPixmap(rect(), applicationIcon(iconSize_, devicePixelRatioF()));
    painter.restore();
    if (!isHovered_)
        return;
    QColor outline = Qt::white;
    outline.setAlphaF(hoverOutlineAlpha);
    painter.setPen(QPen(outline, hoverOutlineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(clip);
}

void DraggableAppIcon::enterEvent(QEnterEvent*)
{
    isHovered_ = true;
    update();
    setCursor(Qt::OpenHandCursor);
}

void DraggableAppIcon::leaveEvent(QEvent*)
{
    isHovered_ = false;
    update();
    setCursor(Qt::ArrowCursor);
}

void DraggableAppIcon::mousePressEvent(QMouseEvent* event)
{
    // The primary button alone drags; the others are not this view's to handle.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Stored in window coordinates so later moves compare against the same origin.
    initialMouseDown_ = event->scenePosition();
}

void DraggableAppIcon::mouseMoveEvent(QMouseEvent* event)
{
    if (!initialMouseDown_)
        return;
    const QPointF moved = event->scenePosition() - *initialMouseDown_;
    // The distance is Euclidean: a move of 3 by 4 measures 5, and only a distance beyond the
    // threshold starts the drag.
    if (std::hypot(moved.x(), moved.y()) <= dragThreshold)
        return;
    // Cleared first: the rest of this press starts no second drag.
    const QPointF pressedAt = mapFrom(window(), *initialMouseDown_);
    initialMouseDown_.reset();
    startDrag(pressedAt);
}

void DraggableAppIcon::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    initialMouseDown_.reset();
    setCursor(isHovered_ ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

void DraggableAppIcon::startDrag(const QPointF& pressedAt)
{
    setCursor(Qt::ClosedHandCursor);
    auto* mimeData = new QMimeData;
    mimeData->setUrls({ appURL_ });
    // Qt deletes the drag once it has ended.
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeData);
    drag->setPixmap(applicationIcon(iconSize_, devicePixelRatioF()));
    // The image covers the icon's own bounds, under the point that was pressed.
    drag->setHotSpot(pressedAt.toPoint());
    // exec() blocks in its own event loop until the drop or cancel, so the flag marks that span
    // for code that must not delete this widget meanwhile.
    isDragging_ = true;
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    isDragging_ = false;
    setCursor(Qt::ArrowCursor);
    emit dragEnded();
}
