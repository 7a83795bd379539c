/*
 * Measures and paints a fixed badge: a check-mark circle in the body font and ink colour, then the
 * translated "Granted" in secondary ink, spacing pixels after it. sizeHint adds the two widths and
 * takes the taller height. The accessible name is the same text.
 */
#include "Voxtide/settings/welcome/WelcomeGrantedBadge.h"

#include "Voxtide/toolkit/VoxtideSymbols.h"
#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

WelcomeGrantedBadge::WelcomeGrantedBadge(QWidget* parent)
    : QWidget(parent)
    , text_(tr("Granted"))
{
    VoxtideAccessibleWidget::installFactory();
    setAccessibleName(text_);
    VoxtideTheme::followAppearance(this);
}

QAccessibleInterface* WelcomeGrantedBadge::makeAccessible()
{
    return new VoxtideAccessibleWidget(this, QAccessible::StaticText);
}

QSizeF WelcomeGrantedBadge::symbolSize() const
{
    return VoxtideSymbols::size(VoxtideSymbols::Symbol::checkmarkCircle, VoxtideTheme::bodyFont());
}

QSize WelcomeGrantedBadge::sizeHint() const
{
    const QFontMetrics metrics(VoxtideTheme::bodyFont());
    const QSizeF symbol = symbolSize();
    // Symbol width rounded up, plus spacing, plus the text advance, plus one. For example, 15.3, 4
    // and 50 give 16 + 4 + 50 + 1 = 71.
    return {int(std::ceil(symbol.width())) + spacing + metrics.horizontalAdvance(text_) + 1,
        std::max(int(std::ceil(symbol.height())), metrics.height())};
}

void WelcomeGrantedBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF symbol = symbolSize();
    VoxtideSymbols::draw(painter, VoxtideSymbols::Symbol::checkmarkCircle,
        QRectF(QPointF(0, (height() - symbol.height()) / 2), symbol), VoxtideTheme::bodyFont(), VoxtideTheme::ink.resolved());
    painter.setFont(VoxtideTheme::bodyFont());
    painter.setPen(VoxtideTheme::inkSecondary.resolved());
    // The text fills the rest of the width after the symbol and spacing, centred vertically.
    painter.drawText(QRectF(symbol.width() + spacing, 0, width() - symbol.width() - spacing, height()),
        Qt::AlignLeft | Qt::AlignVCenter, text_);
}
