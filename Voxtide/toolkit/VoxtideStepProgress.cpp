/*
 * Draws a step indicator as a row of dots followed by a caption, and keeps its accessible name,
 * size hint and painting in line with the two counts it holds. After construction, setStep is
 * where the counts change: it renames the element, asks the layout to query sizeHint again and
 * schedules a repaint. sizeHint and paintEvent lay out from the same pieces (dotsWidth, then
 * spacing, then the caption), so the caption is painted where the hint made room for it.
 */
#include "Voxtide/toolkit/VoxtideStepProgress.h"

#include "Voxtide/toolkit/VoxtideShape.h"
#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

VoxtideStepProgress::VoxtideStepProgress(qint64 current, qint64 total, QWidget* parent)
    : QWidget(parent)
    , current_(current)
    , total_(total)
{
    VoxtideAccessibleWidget::installFactory();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Going through setStep sets the accessible name from the start, not only the two counts.
    setStep(current, total);
    VoxtideTheme::followAppearance(this);
}

void VoxtideStepProgress::setStep(qint64 current, qint64 total)
{
    current_ = current;
    total_ = total;
    setAccessibleName(QString::asprintf("Step %lld of %lld", static_cast<long long>(current_ + 1),
        static_cast<long long>(total_)));
    updateGeometry();
    update();
}

QAccessibleInterface* VoxtideStepProgress::makeAccessible()
{
    return new VoxtideAccessibleWidget(this, QAccessible::StaticText);
}

QString VoxtideStepProgress::caption() const
{
    return QString::asprintf("%lld of %lld", static_cast<long long>(current_ + 1), static_cast<long long>(total_));
}

qint64 VoxtideStepProgress::dotCount() const
{
    return std::max<qint64>(total_, 0);
}

int VoxtideStepProgress::dotsWidth() const
{
    const qint64 count = dotCount();
    // Five dots take 5 × 8 + 4 × 4 = 56 pixels; with no dots nothing is counted, not even a gap.
    return count == 0 ? 0 : int(count * dotSize + (count - 1) * dotSpacing);
}

QRect VoxtideStepProgress::dotRect(qint64 index) const
{
    return {int(index * (dotSize + dotSpacing)), (height() - dotSize) / 2, dotSize, dotSize};
}

QSize VoxtideStepProgress::sizeHint() const
{
    const QFontMetricsF metrics(VoxtideTheme::captionFont());
    const int captionWidth = int(std::ceil(metrics.horizontalAdvance(caption())));
    const int dots = dotsWidth();
    return {dots + (dots > 0 ? spacing : 0) + captionWidth,
        std::max(dotSize, int(std::ceil(metrics.height())))};
}

void VoxtideStepProgress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = VoxtideTheme::ink.resolved();
    const QColor hairline = VoxtideTheme::hairline.resolved();
    // Only the dot whose index equals current_ is in ink; a current outside 0..total-1 leaves
    // every dot hairline while the caption still reads current + 1.
    for (qint64 i = 0; i < dotCount(); ++i)
        painter.fillPath(VoxtideShape::continuousRect(dotRect(i), dotRadius), i == current_ ? ink : hairline);

    const int dots = dotsWidth();
    const int captionLeft = dots + (dots > 0 ? spacing : 0);
    painter.setFont(VoxtideTheme::captionFont());
    painter.setPen(VoxtideTheme::inkSecondary.resolved());
    painter.drawText(QRect(captionLeft, 0, width() - captionLeft, height()), Qt::AlignLeft | Qt::AlignVCenter,
        caption());
}
