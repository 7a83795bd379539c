/*
 * Draws two labelled rows, "mic" over "key", each with a capsule bar spanning spanWidth_ after the
 * label column. The mic bar always fills the span. In hold mode the key bar fills it too;
 * otherwise it shows two tapWidth-wide taps at the start and end of the span. All geometry comes
 * from rowHeight, which labelRect, the bar rectangles, sizeHint and the accessible children share;
 * setMode only repaints.
 */
#include "Voxtide/settings/welcome/WelcomeModeTimeline.h"

#include "Voxtide/toolkit/VoxtideShape.h"
#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

WelcomeModeTimeline::WelcomeModeTimeline(TriggerMode mode, int spanWidth, QWidget* parent)
    : QWidget(parent)
    , mode_(mode)
    , spanWidth_(spanWidth)
{
    VoxtideAccessibleWidget::installFactory();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    VoxtideTheme::followAppearance(this);
}

void WelcomeModeTimeline::setMode(TriggerMode mode)
{
    if (mode_ == mode)
        return;
    mode_ = mode;
    update();
}

int WelcomeModeTimeline::rowHeight() const
{
    // The row is as tall as the caption font or the bar, whichever is larger. For example, a
    // 16-pixel caption gives 16.
    return std::max(QFontMetrics(VoxtideTheme::captionFont()).height(), barHeight);
}

QRect WelcomeModeTimeline::labelRect(int row) const
{
    // Row 0 sits at y 0 and row 1 at rowHeight + rowSpacing, for example 16 + 6 = 22.
    return {0, row * (rowHeight() + rowSpacing), labelWidth, rowHeight()};
}

QAccessibleInterface* WelcomeModeTimeline::makeAccessible()
{
    // Two accessible children named like the drawn labels, each placed at its label's rectangle,
    // which is computed when asked.
    return new VoxtideAccessibleWidget(this, QAccessible::Grouping,
        {{.name = [] { return QStringLiteral("mic"); }, .rect = [this] { return labelRect(0); }},
            {.name = [] { return QStringLiteral("key"); }, .rect = [this] { return labelRect(1); }}});
}

QSize WelcomeModeTimeline::sizeHint() const
{
    // For example, a span of 200 and rows of 16 give 28 + 8 + 200 = 236 by 2 × 16 + 6 = 38.
    return {labelWidth + labelSpacing + spanWidth_, 2 * rowHeight() + rowSpacing};
}

QRectF WelcomeModeTimeline::micBarRect() const
{
    // The bar is centred in row 0; with a 16-pixel row its top is (16 - 8) / 2 = 4.
    return {qreal(labelWidth + labelSpacing), (rowHeight() - barHeight) / 2.0, qreal(spanWidth_), qreal(barHeight)};
}

QRectF WelcomeModeTimeline::keyBarRect() const
{
    // The key bar is the mic bar moved down by one row step.
    return micBarRect().translated(0, rowHeight() + rowSpacing);
}

void WelcomeModeTimeline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(VoxtideTheme::captionFont());
    painter.setPen(VoxtideTheme::inkSecondary.resolved());
    painter.drawText(labelRect(0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("mic"));
    painter.drawText(labelRect(1), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("key"));

    painter.fillPath(VoxtideShape::capsule(micBarRect()), VoxtideTheme::accent.resolved());
    const QRectF key = keyBarRect();
    const QColor ink = VoxtideTheme::ink.resolved();
    if (mode_ == TriggerMode::hold) {
        painter.fillPath(VoxtideShape::capsule(key), ink);
        // Hold fills the whole key bar, so the two taps below are not drawn.
        return;
    }
    painter.fillPath(VoxtideShape::capsule(QRectF(key.left(), key.top(), tapWidth, barHeight)), ink);
    painter.fillPath(VoxtideShape::capsule(QRectF(key.right() - tapWidth, key.top(), tapWidth, barHeight)), ink);
}
