/*
 * Paints a fixed-size key shape, filled with the accent colour while live and the hairline colour
 * otherwise, with an optional legend in the bottom-left corner. Without a legend it is a bare
 * shape seen as a graphic; with one, it is static text named by the legend.
 */
#include "Voxtide/toolkit/VoxtideKeycap.h"

#include "Voxtide/toolkit/VoxtideShape.h"
#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QPainter>
#include <utility>

VoxtideKeycap::VoxtideKeycap(std::optional<QString> legend, bool isLive, int width, int height, QWidget* parent)
    : QWidget(parent)
    , legend_(std::move(legend))
    , isLive_(isLive)
    , size_(width, height)
{
    VoxtideAccessibleWidget::installFactory();
    if (legend_)
        setAccessibleName(*legend_);
    setFixedSize(size_);
    VoxtideTheme::followAppearance(this);
}

void VoxtideKeycap::setLive(bool isLive)
{
    // Repaints only when the state actually changes.
    if (isLive_ == isLive)
        return;
    isLive_ = isLive;
    update();
}

QAccessibleInterface* VoxtideKeycap::makeAccessible()
{
    return new VoxtideAccessibleWidget(this, legend_ ? QAccessible::StaticText : QAccessible::Graphic);
}

void VoxtideKeycap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(VoxtideShape::continuousRect(rect(), radius),
        isLive_ ? VoxtideTheme::accent.resolved() : VoxtideTheme::hairline.resolved());
    if (!legend_)
        return;
    painter.setFont(VoxtideTheme::monoFont());
    painter.setPen(isLive_ ? VoxtideTheme::onAccent.resolved() : VoxtideTheme::ink.resolved());
    // The legend is inset by legendInset on every side and anchored bottom-left.
    painter.drawText(rect().adjusted(legendInset, legendInset, -legendInset, -legendInset),
        Qt::AlignLeft | Qt::AlignBottom, *legend_);
}
