/*
 * Lays out and paints a settings button: an optional symbol followed by the title, centred
 * together as one block on an optional rounded fill. symbolSize, titleSize and contentWidth
 * measure the parts from the look. sizeHint, titleRect, hitButton and paintEvent all build on
 * those measures, so the drawn title, the clickable area and the preferred size agree.
 */
#include "Voxtide/settings/SettingsButton.h"

#include "Voxtide/toolkit/VoxtideShape.h"
#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

SettingsButton::SettingsButton(const QString& title, Look look, QWidget* parent)
    : QAbstractButton(parent)
    , look_(std::move(look))
{
    setText(title);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    VoxtideTheme::followAppearance(this);
}

QSizeF SettingsButton::symbolSize() const
{
    return look_.symbol ? VoxtideSymbols::size(*look_.symbol, look_.symbolFont) : QSizeF();
}

QSizeF SettingsButton::titleSize() const
{
    if (text().isEmpty())
        return {};
    const QFontMetricsF metrics(look_.font);
    return {metrics.horizontalAdvance(text()), metrics.height()};
}

qreal SettingsButton::contentWidth() const
{
    // The gap counts only when there is both a symbol and a title. For example, a 16-wide symbol
    // and a 40-wide title give 16 + 4 + 40 = 60.
    const qreal gap = look_.symbol && !text().isEmpty() ? symbolSpacing : 0;
    return symbolSize().width() + gap + titleSize().width();
}

QSize SettingsButton::sizeHint() const
{
    const qreal contentHeight = std::max(symbolSize().height(), titleSize().height());
    // A positive look height wins. Otherwise the height is the taller of symbol and title, rounded
    // up, plus the vertical inset above and below.
    const int height = look_.height > 0 ? look_.height : int(std::ceil(contentHeight)) + 2 * look_.verticalInset;
    return {int(std::ceil(contentWidth())) + 2 * look_.sideInset, height};
}

QRect SettingsButton::titleRect() const
{
    const QSizeF title = titleSize();
    // The title ends at the right edge of the centred content block. With width 100 and content 60
    // (symbol 16, gap 4, title 40), left = 20 + 60 - 40 = 40.
    const qreal left = (width() - contentWidth()) / 2 + contentWidth() - title.width();
    return QRectF(QPointF(left, (height() - title.height()) / 2), title).toAlignedRect();
}

bool SettingsButton::hitButton(const QPoint& position) const
{
    // With titleTakesClicksOnly, a press on the symbol, insets or fill is not a click.
    return look_.titleTakesClicksOnly ? titleRect().contains(position) : rect().contains(position);
}

void SettingsButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (look_.fill)
        painter.fillPath(VoxtideShape::continuousRect(rect(), look_.radius), look_.fill->resolved());
    const QColor foreground = look_.foreground.resolved();
    if (look_.symbol) {
        const QSizeF symbol = symbolSize();
        // The symbol starts at the left edge of the same centred block whose right end holds the
        // title, so the two stay side by side at any width.
        const QPointF origin((width() - contentWidth()) / 2, (height() - symbol.height()) / 2);
        VoxtideSymbols::draw(painter, *look_.symbol, QRectF(origin, symbol), look_.symbolFont, foreground);
    }
    painter.setFont(look_.font);
    painter.setPen(foreground);
    painter.drawText(titleRect(), Qt::AlignCenter, text());
}
