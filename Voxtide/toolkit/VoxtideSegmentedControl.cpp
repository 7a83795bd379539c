/*
 * Lays the segments side by side on a track, each as wide as its label plus padding, with geometry
 * recomputed from the font on each query. A mouse click counts only when press and release land on
 * the same segment. choose() is shared by mouse clicks and the accessible press action. It sets
 * the selection, notifies assistive technologies and emits activated.
 */
#include "Voxtide/toolkit/VoxtideSegmentedControl.h"

#include "Voxtide/toolkit/VoxtideFocusRing.h"
#include "Voxtide/toolkit/VoxtideShape.h"
#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <utility>

namespace {

constexpr int ringBand = int(VoxtideFocusRing::width);

} // namespace

VoxtideSegmentedControl::VoxtideSegmentedControl(QList<VoxtideSegment> options, QVariant selection,
    QWidget* parent)
    : QWidget(parent)
    , options_(std::move(options))
    , selection_(std::move(selection))
{
    VoxtideAccessibleWidget::installFactory();
    // Focus comes from the keyboard only, so a click shows no ring.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    VoxtideTheme::followAppearance(this);
}

void VoxtideSegmentedControl::setSelection(const QVariant& value)
{
    // Nothing is announced when the value is unchanged; on a change every part is refreshed, since
    // both the old and the new segment change checked state.
    const bool isNew = selection_ != value;
    selection_ = value;
    update();
    if (!isNew)
        return;
    for (qsizetype i = 0; i < options_.size(); ++i)
        VoxtideAccessibleWidget::partChanged(this, int(i));
}

QAccessibleInterface* VoxtideSegmentedControl::makeAccessible()
{
    QList<VoxtideAccessibleWidget::Part> segments;
    // Parts are indexed like options_, matching the indices setSelection announces; each lambda
    // reads options_ and selection_ at call time.
    for (qsizetype i = 0; i < options_.size(); ++i)
        segments.append({.role = QAccessible::RadioButton,
            .name = [this, i] { return options_[i].label; },
            .rect = [this, i] { return segmentRect(i); },
            .isChecked = [this, i] { return options_[i].value == selection_; },
            .press = [this, i] { choose(i); }});
    return new VoxtideAccessibleWidget(this, QAccessible::Grouping, segments);
}

void VoxtideSegmentedControl::choose(qsizetype index)
{
    const QVariant value = options_[index].value;
    // The selection is set before the signal, so a re-click on the selected segment still emits
    // but changes nothing visible.
    setSelection(value);
    emit activated(value);
}

int VoxtideSegmentedControl::segmentWidth(qsizetype index) const
{
    const qreal text = QFontMetricsF(VoxtideTheme::labelFont()).horizontalAdvance(options_[index].label);
    // A label 30 points wide gives a segment 30 + 24 = 54 wide.
    return int(std::ceil(text)) + 2 * segmentPadding;
}

QRect VoxtideSegmentedControl::segmentRect(qsizetype index) const
{
    // x is the sum of earlier segments' widths: with widths 54 and 60, segment 2 starts at
    // ringBand + 2 + 114.
    int x = ringBand + trackPadding;
    for (qsizetype i = 0; i < index; ++i)
        x += segmentWidth(i);
    return {x, ringBand + trackPadding, segmentWidth(index), segmentHeight};
}

QRect VoxtideSegmentedControl::trackRect() const
{
    int segments = 0;
    for (qsizetype i = 0; i < options_.size(); ++i)
        segments += segmentWidth(i);
    // With segments 54 and 60 wide, the track is 118 by 28.
    return {ringBand, ringBand, segments + 2 * trackPadding, segmentHeight + 2 * trackPadding};
}

QSize VoxtideSegmentedControl::sizeHint() const
{
    return trackRect().size() + QSize(2 * ringBand, 2 * ringBand);
}

qsizetype VoxtideSegmentedControl::segmentAt(const QPoint& point) const
{
    for (qsizetype i = 0; i < options_.size(); ++i) {
        if (segmentRect(i).contains(point))
            return i;
    }
    // Answers -1 for the track padding and anywhere outside the segments.
    return -1;
}

void VoxtideSegmentedControl::mousePressEvent(QMouseEvent* event)
{
    // Any other button clears the press, so its release cannot choose a segment.
    pressedSegment_ = event->button() == Qt::LeftButton ? segmentAt(event->position().toPoint()) : -1;
}

void VoxtideSegmentedControl::mouseReleaseEvent(QMouseEvent* event)
{
    // The press is cleared before the checks, so a press yields at most one choice even when its
    // release is rejected.
    const qsizetype pressed = std::exchange(pressedSegment_, -1);
    if (event->button() != Qt::LeftButton || pressed < 0 || segmentAt(event->position().toPoint()) != pressed)
        return;
    choose(pressed);
}

void VoxtideSegmentedControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect track = trackRect();
    painter.fillPath(VoxtideShape::continuousRect(track, trackRadius), VoxtideTheme::hairline.resolved());

    painter.setFont(VoxtideTheme::labelFont());
    for (qsizetype i = 0; i < options_.size(); ++i) {
        const QRect segment = segmentRect(i);
        // Selection follows QVariant equality, so segments with equal values all draw as selected.
        const bool isSelected = options_[i].value == selection_;
        if (isSelected)
            painter.fillPath(VoxtideShape::continuousRect(segment, segmentRadius), VoxtideTheme::ink.resolved());
        painter.setPen(isSelected ? VoxtideTheme::canvas.resolved() : VoxtideTheme::ink.resolved());
        painter.drawText(segment, Qt::AlignCenter, options_[i].label);
    }
    // The ring is drawn around the track, after the segments.
    VoxtideFocusRing::paint(painter, track, trackRadius, hasFocus());
}
