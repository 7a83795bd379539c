/*
 * Builds and paints the guide's bar: a rounded translucent rectangle centred in the view, holding
 * a draggable icon with a badge, two text lines, an upward arrow and a close button in one row.
 * barRect() is recomputed from the view's current size on each call, and both layOut() and
 * painting place everything from it. The controller's grant flag chooses between the instruction
 * with its bouncing arrow and the confirmation with its check. Each change of that flag hides or
 * shows the badge, starts or stops the bounce and repaints.
 */
#include "Voxtide/shell/guide/AccessibilityOverlayBarView.h"

#include "Voxtide/shell/MediaTimingFunction.h"
#include "Voxtide/shell/guide/AccessibilityOverlayBadge.h"
#include "Voxtide/shell/guide/AccessibilityOverlayCloseButton.h"
#include "Voxtide/shell/guide/AccessibilityOverlayController.h"
#include "Voxtide/shell/guide/DraggableAppIcon.h"
#include "Voxtide/toolkit/VoxtideColor.h"
#include "Voxtide/toolkit/VoxtideShape.h"
#include "Voxtide/toolkit/VoxtideSymbols.h"
#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>

namespace {

using Symbol = VoxtideSymbols::Symbol;

constexpr auto instruction = "Drag Voxtide to the list above";
constexpr auto instructionDetail = "Drop onto System Settings > Accessibility";
constexpr auto grantedTitle = "Accessibility Granted";
constexpr auto grantedDetail = "Voxtide is ready to type for you.";
constexpr auto defaultDesktopEntry = "voxtide";

constexpr float fillOpacity = 0.96f;
constexpr qreal outlineWidth = 1;
constexpr float detailOpacity = 0.7f;
constexpr float arrowOpacity = 0.9f;
constexpr float barShadowOpacity = 0.35f;
constexpr qreal barShadowRadius = 16;
constexpr QPointF barShadowOffset { 0, 8 };
constexpr float iconShadowOpacity = 0.3f;
constexpr qreal iconShadowRadius = 4;
constexpr QPointF iconShadowOffset { 0, 2 };
// The badge hangs this far past the icon's bottom-right corner.
constexpr QPoint badgeOverhang { 4, 4 };
// The desktop's green for success, in its dark and light appearance.
constexpr VoxtideColor systemGreen { QColor(48, 209, 88), QColor(52, 199, 89) };

// Each font is built on first use and then shared by every later paint.
const QFont& titleFont()
{
    static const QFont font = VoxtideTheme::systemFont(13, QFont::DemiBold);
    return font;
}

const QFont& detailFont()
{
    static const QFont font = VoxtideTheme::systemFont(11);
    return font;
}

const QFont& checkFont()
{
    static const QFont font = VoxtideTheme::systemFont(14, QFont::DemiBold);
    return font;
}

const QFont& arrowFont()
{
    static const QFont font = VoxtideTheme::systemFont(14, QFont::Bold);
    return font;
}

QColor hudText(float opacity)
{
    QColor color = VoxtideTheme::hudText;
    color.setAlphaF(opacity);
    return color;
}

// A soft black shadow under a widget; radius is the blur's spread, as design tools give it.
QGraphicsDropShadowEffect* shadow(float opacity, qreal radius, QPointF offset, QObject* parent)
{
    auto* effect = new QGraphicsDropShadowEffect(parent);
    QColor color = Qt::black;
    color.setAlphaF(opacity);
    effect->setColor(color);
    // Qt's blur radius is taken as twice the design radius: the bar's 16 becomes 32.
    effect->setBlurRadius(2 * radius);
    effect->setOffset(offset);
    return effect;
}

} // namespace

AccessibilityOverlayBarView::AccessibilityOverlayBarView(AccessibilityOverlayController& controller, QWidget* parent)
    : QWidget(parent)
    , controller_(controller)
    , icon_(new DraggableAppIcon(draggedLocation(), iconSize, this))
    , badge_(new AccessibilityOverlayBadge(this))
    , closeButton_(new AccessibilityOverlayCloseButton(this))
    , bounce_(new QSequentialAnimationGroup(this))
{
    icon_->setGraphicsEffect(shadow(iconShadowOpacity, iconShadowRadius, iconShadowOffset, icon_));
    setGraphicsEffect(shadow(barShadowOpacity, barShadowRadius, barShadowOffset, this));
    // Two halves, rest to raised and raised back to rest, each 800 ms with ease-in-ease-out, make
    // one 1.6 s bounce that drives the arrowOffset property through setArrowOffset.
    for (const auto& [from, to] : { std::pair(arrowRestOffset, arrowRaisedOffset), std::pair(arrowRaisedOffset, arrowRestOffset) }) {
        auto* half = new QPropertyAnimation(this, "arrowOffset", bounce_);
        half->setDuration(arrowBounceMilliseconds);
        half->setEasingCurve(MediaTimingFunction::easeInEaseOut());
        half->setStartValue(from);
        half->setEndValue(to);
        bounce_->addAnimation(half);
    }
    bounce_->setLoopCount(-1);
    connect(closeButton_, &QAbstractButton::clicked, &controller_, &AccessibilityOverlayController::dismiss);
    connect(&controller_, &AccessibilityOverlayController::isGrantedChanged, this, &AccessibilityOverlayBarView::grantChanged);
    // Syncs badge, bounce and paint with the controller's state at construction; the view is not
    // yet visible, so the bounce stays stopped until showEvent.
    grantChanged();
}

AccessibilityOverlayBarView::~AccessibilityOverlayBarView() = default;

QUrl AccessibilityOverlayBarView::draggedLocation()
{
    const QString name = QGuiApplication::desktopFileName().isEmpty() ? QString(defaultDesktopEntry) : QGuiApplication::desktopFileName();
    // Searches the standard application directories for the name plus ".desktop"; an empty result
    // means no such entry is installed, and the executable itself is dragged instead.
    const QString entry = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, name + ".desktop");
    return QUrl::fromLocalFile(entry.isEmpty() ? QCoreApplication::applicationFilePath() : entry);
}

// Repaints only the union of the arrow's old and new squares, each rounded out to whole pixels, so
// no trace of the previous position is left behind.
void AccessibilityOverlayBarView::setArrowOffset(qreal offset)
{
    const QRect before = arrowRect().toAlignedRect();
    arrowOffset_ = offset;
    update(before.united(arrowRect().toAlignedRect()));
}

qreal AccessibilityOverlayBarView::textColumnHeight() const
{
    return QFontMetricsF(titleFont()).height() + textSpacing + QFontMetricsF(detailFont()).height();
}

QRectF AccessibilityOverlayBarView::barRect() const
{
    // The row is as tall as its tallest item: when the text column is under 46, the row is 46 and
    // the bar 46 + 2 × 12 = 70 high.
    const qreal rowHeight = std::max<qreal>({ iconSize, textColumnHeight(), arrowSide, closeSide });
    const qreal height = rowHeight + 2 * verticalMargin;
    return QRectF((width() - barWidth) / 2.0, (this->height() - height) / 2.0, barWidth, height);
}

QPainterPath AccessibilityOverlayBarView::outline() const
{
    return VoxtideShape::continuousRect(barRect(), cornerRadius);
}

QRectF AccessibilityOverlayBarView::arrowRect() const
{
    const QRectF bar = barRect();
    // The arrow's right edge stops one spacing short of the close button, which sits against the
    // right margin; arrowOffset_ then shifts the square vertically from the row's centre.
    const qreal right = bar.right() - horizontalMargin - closeSide - spacing;
    return QRectF(right - arrowSide, rowCentre() - arrowSide / 2.0 + arrowOffset_, arrowSide, arrowSide);
}

void AccessibilityOverlayBarView::grantChanged()
{
    badge_->setVisible(!controller_.isGranted());
    bounceWhileTheArrowShows();
    update();
}

void AccessibilityOverlayBarView::bounceWhileTheArrowShows()
{
    // Granted (no arrow drawn) or hidden: the bounce stops where it is.
    if (controller_.isGranted() || !isVisible()) {
        bounce_->stop();
        return;
    }
    // The arrow has come on screen: from now on it bounces between its two offsets.
    arrowBounce_ = true;
    // Starting only when stopped keeps a running bounce from jumping back to its first half on
    // repeated grant changes or show events.
    if (bounce_->state() != QAbstractAnimation::Running)
        bounce_->start();
}

void AccessibilityOverlayBarView::layOut()
{
    const QRectF bar = barRect();
    const qreal centre = rowCentre();
    icon_->move(static_cast<int>(std::lround(bar.left() + horizontalMargin)), static_cast<int>(std::lround(centre - iconSize / 2.0)));
    const QRect iconFrame = icon_->geometry();
    // Qt's right() and bottom() lie one pixel inside the frame, hence the +1: an icon spanning 16
    // to 61 with a 36-wide badge puts the badge's left at 61 + 1 + 4 − 36 = 30, its right edge 4
    // past the icon's.
    badge_->move(iconFrame.right() + 1 + badgeOverhang.x() - badge_->width(), iconFrame.bottom() + 1 + badgeOverhang.y() - badge_->height());
    badge_->raise();
    closeButton_->move(static_cast<int>(std::lround(bar.right() - horizontalMargin - closeSide)),
        static_cast<int>(std::lround(centre - closeSide / 2.0)));
}

void AccessibilityOverlayBarView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Children are placed from barRect(), which depends on the view's size, so every resize
    // repositions them.
    layOut();
}

void AccessibilityOverlayBarView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    bounceWhileTheArrowShows();
}

void AccessibilityOverlayBarView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Stopped while hidden so the animation does not repaint an invisible view; showEvent resumes
    // it.
    bounce_->stop();
}

void AccessibilityOverlayBarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = barRect();
    QColor fill = VoxtideTheme::hudFill;
    fill.setAlphaF(fillOpacity);
    painter.fillPath(outline(), fill);
    VoxtideShape::strokeInside(painter, bar, cornerRadius, outlineWidth, VoxtideTheme::hudStroke);
    paintTexts(painter);
    if (controller_.isGranted())
        return;
    const QRectF square = arrowRect();
    // The symbol keeps its own size from the arrow font and is centred in the arrow's square,
    // which carries the bounce offset.
    QRectF arrow(QPointF(), VoxtideSymbols::size(Symbol::arrowUp, arrowFont()));
    arrow.moveCenter(square.center());
    VoxtideSymbols::draw(painter, Symbol::arrowUp, arrow, arrowFont(), hudText(arrowOpacity));
}

void AccessibilityOverlayBarView::paintTexts(QPainter& painter) const
{
    const QFontMetricsF title(titleFont());
    const QFontMetricsF detail(detailFont());
    // Text starts one spacing right of the icon: bar left + 16 + 46 + 14, that is 76 in.
    const qreal left = barRect().left() + horizontalMargin + iconSize + spacing;
    const qreal top = rowCentre() - textColumnHeight() / 2;
    const QRectF titleLine(left, top, barWidth, title.height());
    const QRectF detailLine(left, titleLine.bottom() + textSpacing, barWidth, detail.height());
    const Qt::Alignment lineAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    painter.setFont(titleFont());
    painter.setPen(VoxtideTheme::hudText);
    if (controller_.isGranted()) {
        QRectF check(QPointF(), VoxtideSymbols::size(Symbol::checkmarkCircleFill, checkFont()));
        // The check sits at the column's left edge, centred on the title line; the title then
        // starts its width plus 6 further right.
        check.moveTopLeft(QPointF(left, titleLine.center().y() - check.height() / 2));
        VoxtideSymbols::draw(painter, Symbol::checkmarkCircleFill, check, checkFont(), systemGreen.resolved());
        painter.drawText(titleLine.adjusted(check.width() + checkSpacing, 0, 0, 0), lineAlignment, grantedTitle);
    } else {
        painter.drawText(titleLine, lineAlignment, instruction);
    }
    painter.setFont(detailFont());
    painter.setPen(hudText(detailOpacity));
    painter.drawText(detailLine, lineAlignment, controller_.isGranted() ? grantedDetail : instructionDetail);
}
