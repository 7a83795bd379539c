/*
 * Paints a caption and a rounded box beneath it, and stacks the added widgets in a vertical
 * layout. The layout's top margin equals the caption height plus the spacing, so content starts at
 * the top of boxRect. captionHeight is measured from the caption font on each call, so the margin
 * set here matches boxRect and captionRect only while that font stays the same.
 */
#include "Voxtide/toolkit/VoxtideGroupCard.h"

#include "Voxtide/toolkit/VoxtideShape.h"
#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

VoxtideGroupCard::VoxtideGroupCard(QString title, QWidget* parent)
    : QWidget(parent)
    , title_(std::move(title))
    , box_(new QVBoxLayout(this))
{
    // Installed before anything can ask for the element, as the Source rule requires.
    VoxtideAccessibleWidget::installFactory();
    setAccessibleName(title_);
    box_->setContentsMargins(0, captionHeight() + captionSpacing, 0, 0);
    box_->setSpacing(0);
    VoxtideTheme::followAppearance(this);
}

void VoxtideGroupCard::addContent(QWidget* widget)
{
    box_->addWidget(widget);
}

int VoxtideGroupCard::captionHeight() const
{
    return int(std::ceil(QFontMetricsF(VoxtideTheme::captionFont()).height()));
}

QRect VoxtideGroupCard::captionRect() const
{
    return {0, 0, width(), captionHeight()};
}

QAccessibleInterface* VoxtideGroupCard::makeAccessible()
{
    return new VoxtideAccessibleWidget(this, QAccessible::Grouping,
        {{.name = [this] { return title_; }, .rect = [this] { return captionRect(); }}});
}

QRect VoxtideGroupCard::boxRect() const
{
    return rect().adjusted(0, captionHeight() + captionSpacing, 0, 0);
}

void VoxtideGroupCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(VoxtideTheme::captionFont());
    painter.setPen(VoxtideTheme::inkSecondary.resolved());
    painter.drawText(captionRect(), Qt::AlignLeft | Qt::AlignVCenter, title_);

    const QRectF box = boxRect();
    painter.fillPath(VoxtideShape::continuousRect(box, cornerRadius), VoxtideTheme::surface.resolved());
    // A 1-point border stroked inside the box, so it does not spill past boxRect.
    VoxtideShape::strokeInside(painter, box, cornerRadius, 1, VoxtideTheme::border.resolved());
}
