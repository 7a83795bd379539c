/*
 * Draws the welcome flow's push buttons itself and leaves every other element and size to the
 * proxied style. The size and the drawing agree on a ring band of VoxtideFocusRing::width on every
 * side: sizeFromContents adds it, and drawControl paints the body inside it and the focus ring
 * into it. Subclasses supply only the fill and text colours.
 */
#include "Voxtide/toolkit/VoxtideButtonStyle.h"

#include "Voxtide/toolkit/VoxtideFocusRing.h"
#include "Voxtide/toolkit/VoxtideShape.h"
#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <cmath>

namespace {

// The ring width as whole pixels, so it can serve as rect margins.
constexpr int ringBand = int(VoxtideFocusRing::width);

} // namespace

void VoxtideButtonStyle::install(QPushButton* button, VoxtideButtonStyle* style)
{
    // Parenting the style to the button ties their lifetimes, so the style is deleted with the
    // button.
    style->setParent(button);
    button->setStyle(style);
    button->setFocusPolicy(Qt::TabFocus);
}

QSize VoxtideButtonStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
    const QSize& contentsSize, const QWidget* widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (type != CT_PushButton || button == nullptr)
        return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    const qreal text = QFontMetricsF(VoxtideTheme::labelFont()).horizontalAdvance(button->text);
    // For example, a label 60.3 wide gives 61 + 28 + 4 = 93 wide by 28 + 4 = 32 high.
    return {int(std::ceil(text)) + 2 * sidePadding + 2 * ringBand, height + 2 * ringBand};
}

void VoxtideButtonStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
    const QWidget* widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_PushButton || button == nullptr) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const bool isEnabled = button->state.testFlag(State_Enabled);
    const QRect body = button->rect.adjusted(ringBand, ringBand, -ringBand, -ringBand);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The opacity is set after save, so restore clears it before the focus ring is drawn, and the
    // ring stays at full opacity while the button is pressed.
    if (button->state.testFlag(State_Sunken))
        painter->setOpacity(pressedOpacity);
    painter->fillPath(VoxtideShape::continuousRect(body, radius), fill(isEnabled));
    painter->setFont(VoxtideTheme::labelFont());
    painter->setPen(foreground(isEnabled));
    painter->drawText(body, Qt::AlignCenter, button->text);
    painter->restore();
    VoxtideFocusRing::paint(*painter, body, radius, button->state.testFlag(State_HasFocus));
}

void VoxtideButtonStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    VoxtideTheme::followAppearance(widget);
}
