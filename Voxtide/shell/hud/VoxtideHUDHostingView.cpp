/*
 * Shows the pill's view on a bare window by painting it into the window's own backing store and
 * flushing only the region that changed. modelChanged moves the window's shape after the capsule,
 * repaints the whole window only when the still parts' face differs from the last full drawing,
 * announces label or role changes, and starts or stops the frame timer. While the timer runs, each
 * tick repaints just the view's animated area, and the timer stops itself once that area is empty.
 * Expose and resize repaint everything; show starts the dot breathing and the frames; hide stops
 * the frames.
 */
#include "Voxtide/shell/hud/VoxtideHUDHostingView.h"

#include "Voxtide/shell/FloatingPanelWindow.h"
#include "Voxtide/shell/hud/VoxtideHUDWindowAccessible.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <cmath>

namespace {

// Used when the window has no screen or its screen reports no positive rate; 1000 / 60 rounds to a
// 17 ms frame interval.
constexpr qreal fallbackRefreshRate = 60;

} // namespace

// shape_ reads rootView_ in its lambda; that works because rootView_ is declared, and so built,
// before shape_.
VoxtideHUDHostingView::VoxtideHUDHostingView(FloatingPillView rootView)
    : rootView_(std::move(rootView))
    , backingStore_(this)
    , shape_(this, [this] { return rootView_.outline(bounds()); })
{
    // Runs once per process however many windows are built, so Qt answers accessibility queries
    // for this window with VoxtideHUDWindowAccessible.
    VoxtideHUDWindowAccessible::installFactory();
    configureFloatingPanel(this);
    frameTimer_.setTimerType(Qt::PreciseTimer);
    connect(&frameTimer_, &QTimer::timeout, this, &VoxtideHUDHostingView::drawFrame);
}

QRectF VoxtideHUDHostingView::bounds() const
{
    return { QPointF(0, 0), QSizeF(size()) };
}

void VoxtideHUDHostingView::modelChanged()
{
    followCapsule();
    // With no drawnFace_ the window has never been fully drawn, so nothing is drawn here and the
    // next expose draws it all; an unchanged face leaves the moving parts to the frame timer.
    if (drawnFace_ && *drawnFace_ != rootView_.face())
        drawAll();
    announceAccessibility();
    updateAnimation();
}

void VoxtideHUDHostingView::followCapsule()
{
    // A hidden window needs no shape until it shows; most model changes leave the capsule as it
    // is, and the shape is made again only when it changes.
    if (!isVisible())
        return;
    const QRectF capsule = rootView_.capsule(bounds());
    if (shapedCapsule_ == capsule)
        return;
    shapedCapsule_ = capsule;
    shape_.update();
}

void VoxtideHUDHostingView::drawAll()
{
    // Cleared first so a drawing refused because the window is not exposed leaves no face
    // recorded.
    drawnFace_.reset();
    if (draw(QRegion(QRect(QPoint(0, 0), size()))))
        drawnFace_ = rootView_.face();
}

bool VoxtideHUDHostingView::draw(const QRegion& region)
{
    if (!isExposed())
        return false;
    QRegion dirty = region;
    // After a size change the whole window is painted, since a region meant for the old size would
    // leave the rest of the new store unpainted.
    if (backingStore_.size() != size()) {
        backingStore_.resize(size());
        dirty = QRegion(QRect(QPoint(0, 0), size()));
    }
    // The backing store clears the region to transparent, since the window has an alpha channel.
    backingStore_.beginPaint(dirty);
    {
        QPainter painter(backingStore_.paintDevice());
        painter.setClipRegion(dirty);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // The view paints everything, but the clip limits the work that reaches the store to
        // dirty.
        rootView_.paint(painter, bounds(), FloatingPillView::currentMoment());
    }
    backingStore_.endPaint();
    backingStore_.flush(dirty);
    return true;
}

void VoxtideHUDHostingView::drawFrame()
{
    const QRectF moving = rootView_.animatedArea(bounds());
    // The timer stops itself here once nothing moves, so no idle frames keep running.
    if (moving.isEmpty()) {
        frameTimer_.stop();
        return;
    }
    // toAlignedRect rounds outward and one more pixel on each side covers antialiased edges:
    // (10.3, 4.6, 28 x 20) becomes (10, 4, 29 x 21), then (9, 3, 31 x 23).
    draw(QRegion(moving.toAlignedRect().adjusted(-1, -1, 1, 1)));
}

void VoxtideHUDHostingView::updateAnimation()
{
    if (!isVisible() || rootView_.animatedArea(bounds()).isEmpty()) {
        frameTimer_.stop();
        return;
    }
    // A running timer is left alone so repeated model changes do not restart its interval.
    if (frameTimer_.isActive())
        return;
    const QScreen* display = screen();
    const qreal rate = display != nullptr && display->refreshRate() > 0 ? display->refreshRate() : fallbackRefreshRate;
    // The interval is one display frame, rounded: 120 Hz gives lround(8.33) = 8 ms.
    frameTimer_.start(static_cast<int>(std::lround(1000 / rate)));
}

void VoxtideHUDHostingView::announceAccessibility()
{
    const Announced now { rootView_.isButton(), rootView_.accessibilityLabel() };
    // Only a change of role or label is announced, so model changes that leave both alone stay
    // silent.
    if (announced_ == now)
        return;
    // Recorded even when no client listens, so a client that appears later is not told of an old
    // change.
    announced_ = now;
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(this);
    // Child 0 is the pill element, whose name is what changed.
    if (window == nullptr || window->childCount() == 0)
        return;
    QAccessibleEvent nameChanged(window->child(0), QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
}

QAccessibleInterface* VoxtideHUDHostingView::accessibleRoot() const
{
    // queryAccessibleInterface takes a non-const object, hence the cast.
    return QAccessible::queryAccessibleInterface(const_cast<VoxtideHUDHostingView*>(this));
}

bool VoxtideHUDHostingView::event(QEvent* event)
{
    // onHoverChange may be empty; the event still reaches the base class either way.
    if ((event->type() == QEvent::Enter || event->type() == QEvent::Leave) && onHoverChange)
        onHoverChange(event->type() == QEvent::Enter);
    return QWindow::event(event);
}

void VoxtideHUDHostingView::exposeEvent(QExposeEvent* event)
{
    QWindow::exposeEvent(event);
    drawAll();
}

void VoxtideHUDHostingView::resizeEvent(QResizeEvent* event)
{
    QWindow::resizeEvent(event);
    followCapsule();
    drawAll();
}

void VoxtideHUDHostingView::showEvent(QShowEvent* event)
{
    QWindow::showEvent(event);
    followCapsule();
    // The breathing starts from the moment of showing, before the frame timer is considered.
    rootView_.didAppear(VoxtideHUDDot::Clock::now());
    updateAnimation();
}

void VoxtideHUDHostingView::hideEvent(QHideEvent* event)
{
    frameTimer_.stop();
    QWindow::hideEvent(event);
}

bool VoxtideHUDHostingView::isInCapsule(const QPointF& position) const
{
    return rootView_.capsule(bounds()).contains(position);
}

void VoxtideHUDHostingView::mousePressEvent(QMouseEvent* event)
{
    // Remembers only a left press inside the capsule; the event is accepted in every case.
    isPressed_ = event->button() == Qt::LeftButton && isInCapsule(event->position());
    event->accept();
}

void VoxtideHUDHostingView::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs both press and release with the left button inside the capsule, so dragging
    // out before releasing does nothing. isPressed_ is cleared before click runs.
    const bool clicked = isPressed_ && event->button() == Qt::LeftButton && isInCapsule(event->position());
    isPressed_ = false;
    event->accept();
    if (clicked)
        rootView_.click();
}
