#include "Voxtide/shell/hud/VoxtideHUDHostingView.h"

#include "Voxtide/shell/hud/VoxtideHUDAccessible.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <cmath>

namespace {

constexpr qreal fallbackRefreshRate = 60;

} // namespace

VoxtideHUDHostingView::VoxtideHUDHostingView(FloatingPillView rootView, QWidget* parent)
    : QWidget(parent)
    , rootView_(std::move(rootView))
{
    VoxtideHUDAccessible::installFactory();
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    frameTimer_.setTimerType(Qt::PreciseTimer);
    // Each frame redraws only what moves by itself; model changes redraw the whole pill.
    connect(&frameTimer_, &QTimer::timeout, this, [this] {
        const QRectF moving = rootView_.animatedArea(QRectF(rect()));
        if (!moving.isEmpty())
            update(moving.toAlignedRect().adjusted(-1, -1, 1, 1));
    });
}

void VoxtideHUDHostingView::accessibilityChanged()
{
    QAccessibleEvent nameChanged(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
}

void VoxtideHUDHostingView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    rootView_.paint(painter, QRectF(rect()), FloatingPillView::currentMoment());
}

void VoxtideHUDHostingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    rootView_.didAppear(VoxtideHUDDot::Clock::now());
    const QScreen* display = screen();
    const qreal rate = display != nullptr && display->refreshRate() > 0 ? display->refreshRate() : fallbackRefreshRate;
    frameTimer_.start(static_cast<int>(std::lround(1000 / rate)));
}

void VoxtideHUDHostingView::hideEvent(QHideEvent* event)
{
    frameTimer_.stop();
    QWidget::hideEvent(event);
}

void VoxtideHUDHostingView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (onHoverChange)
        onHoverChange(true);
}

void VoxtideHUDHostingView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (onHoverChange)
        onHoverChange(false);
}

bool VoxtideHUDHostingView::isInCapsule(const QPointF& position) const
{
    return rootView_.capsule(QRectF(rect())).contains(position);
}

void VoxtideHUDHostingView::mousePressEvent(QMouseEvent* event)
{
    isPressed_ = event->button() == Qt::LeftButton && isInCapsule(event->position());
    event->accept();
}

void VoxtideHUDHostingView::mouseReleaseEvent(QMouseEvent* event)
{
    const bool clicked = isPressed_ && event->button() == Qt::LeftButton && isInCapsule(event->position());
    isPressed_ = false;
    event->accept();
    if (clicked)
        rootView_.click();
}
