/*
 * A proxy style that draws a QCheckBox as a label at the left and a capsule switch flush right,
 * leaving the checking behaviour to the check box. sizeFromContents, subElementRect and
 * drawControl share one layout, with the track at the right edge and 48 pixels of gaps before it.
 * Because they share it, the size, the hit area and the painting agree.
 */
#include "Voxtide/toolkit/VoxtideToggleStyle.h"

#include "Voxtide/toolkit/VoxtideShape.h"
#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QCheckBox>
#include <QPainter>
#include <QStyleOptionButton>
#include <algorithm>

void VoxtideToggleStyle::apply(QCheckBox* toggle)
{
    auto* style = new VoxtideToggleStyle;
    style->setParent(toggle);
    // The switch is worked with the pointer only and draws no focus, so it does not take focus.
    toggle->setFocusPolicy(Qt::NoFocus);
    toggle->setStyle(style);
}

QRect VoxtideToggleStyle::trackRect(const QRect& bounds)
{
    // QRect::right() is left + width - 1, hence the + 1: in bounds 0..99 the track runs from 64 to
    // 99.
    return {bounds.right() + 1 - trackSize.width(), bounds.top() + (bounds.height() - trackSize.height()) / 2,
        trackSize.width(), trackSize.height()};
}

QSize VoxtideToggleStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
    const QSize& contentsSize, const QWidget* widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (type != CT_CheckBox || button == nullptr)
        return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    if (button->text.isEmpty())
        return trackSize;
    // A label 60 by 16 gives 60 + 48 + 36 = 144 by 22.
    return {contentsSize.width() + spacing + minimumSpacer + spacing + trackSize.width(),
        std::max(contentsSize.height(), trackSize.height())};
}

QRect VoxtideToggleStyle::subElementRect(SubElement element, const QStyleOption* option,
    const QWidget* widget) const
{
    switch (element) {
    case SE_CheckBoxIndicator:
    // The check box hit-tests with the click rect, so a click on the label does nothing.
    case SE_CheckBoxClickRect:
        return trackRect(option->rect);
    case SE_CheckBoxContents:
        return option->rect.adjusted(0, 0, -(trackSize.width() + spacing + minimumSpacer + spacing), 0);
    case SE_CheckBoxFocusRect:
        return {};
    default:
        return QProxyStyle::subElementRect(element, option, widget);
    }
}

void VoxtideToggleStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
    const QWidget* widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_CheckBox || button == nullptr) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!button->text.isEmpty()) {
        painter->setPen(VoxtideTheme::ink.resolved());
        painter->drawText(subElementRect(SE_CheckBoxContents, option, widget), Qt::AlignLeft | Qt::AlignVCenter,
            button->text);
    }

    const bool isOn = button->state.testFlag(State_On);
    const QRectF track = trackRect(option->rect);
    // For the 22-pixel track the radius is 11, and continuousRect's reach of 11 × 1.528 exceeds
    // the half short side of 11. strokeInside therefore falls back to circular corners, and its
    // 1-pixel band follows the capsule exactly.
    const qreal capsuleRadius = track.height() / 2;
    painter->fillPath(VoxtideShape::capsule(track),
        isOn ? VoxtideTheme::ink.resolved() : VoxtideTheme::hairline.resolved());
    VoxtideShape::strokeInside(*painter, track, capsuleRadius, 1,
        isOn ? VoxtideTheme::ink.resolved() : VoxtideTheme::inkTertiary.resolved());

    const qreal knobX = isOn ? track.right() - knobInset - knobDiameter : track.left() + knobInset;
    const QRectF knob(knobX, track.top() + knobInset, knobDiameter, knobDiameter);
    painter->setPen(Qt::NoPen);
    painter->setBrush(isOn ? VoxtideTheme::canvas.resolved() : VoxtideTheme::inkSecondary.resolved());
    painter->drawEllipse(knob);
    painter->restore();
}

void VoxtideToggleStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    VoxtideTheme::followAppearance(widget);
}
