/*
 * Measures and paints a one-line label: the symbol at the left edge, centred vertically, then the
 * text after look_.spacing, cut short to the width that remains. The preferred size fits the whole
 * text and the minimum only an ellipsis, so a layout may shrink the label down to symbol plus
 * ellipsis. shownText recomputes the cut from the current width on every call.
 */
#include "Voxtide/settings/SymbolLabel.h"

#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

SymbolLabel::SymbolLabel(QString text, Look look, QWidget* parent)
    : QWidget(parent)
    , text_(std::move(text))
    , look_(std::move(look))
{
    VoxtideAccessibleWidget::installFactory();
    // The accessible name is the full text, not the cut-short text that is drawn.
    setAccessibleName(text_);
    // It gives up width before its neighbours do: the text is then cut short.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    VoxtideTheme::followAppearance(this);
}

QAccessibleInterface* SymbolLabel::makeAccessible()
{
    return new VoxtideAccessibleWidget(this, QAccessible::StaticText);
}

QSizeF SymbolLabel::symbolSize() const
{
    return VoxtideSymbols::size(look_.symbol, look_.symbolFont);
}

qreal SymbolLabel::lineHeight() const
{
    // The line is as tall as the taller of the symbol and the text font.
    return std::max(symbolSize().height(), QFontMetricsF(look_.font).height());
}

QSize SymbolLabel::sizeHint() const
{
    const qreal textWidth = QFontMetricsF(look_.font).horizontalAdvance(text_);
    return {int(std::ceil(symbolSize().width() + look_.spacing + textWidth)), int(std::ceil(lineHeight()))};
}

QSize SymbolLabel::minimumSizeHint() const
{
    const qreal ellipsis = QFontMetricsF(look_.font).horizontalAdvance(QStringLiteral("…"));
    // For example, a 14-wide symbol, spacing 6 and an 8-wide ellipsis give a minimum width of 28.
    return {int(std::ceil(symbolSize().width() + look_.spacing + ellipsis)), int(std::ceil(lineHeight()))};
}

QString SymbolLabel::shownText() const
{
    // Room is what is left after the symbol and spacing. elidedText returns the text unchanged
    // when it fits.
    const qreal room = width() - symbolSize().width() - look_.spacing;
    return QFontMetricsF(look_.font).elidedText(text_, Qt::ElideRight, room);
}

void SymbolLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF symbol = symbolSize();
    VoxtideSymbols::draw(painter, look_.symbol, QRectF(QPointF(0, (height() - symbol.height()) / 2), symbol),
        look_.symbolFont, look_.symbolColor.resolved());
    painter.setFont(look_.font);
    painter.setPen(look_.textColor.resolved());
    const qreal left = symbol.width() + look_.spacing;
    // The text rectangle starts where the symbol and spacing end and covers the full height, so
    // AlignVCenter centres it on the symbol's line.
    painter.drawText(QRectF(left, 0, width() - left, height()), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}
