/*
 * Lays out and paints a mock tray bar with the application's icon, two placeholder circles and a
 * clock, and the application's menu hanging below it. Every rectangle comes from barRect(), so
 * painting and the accessible parts use the same geometry. barRect() centres the bar and menu as
 * one block and narrows the bar when the menu, lined up under the icon, would pass the right edge.
 * The clock text is fixed when the widget is made, while the icon is recoloured on each paint.
 */
#include "Voxtide/settings/welcome/WelcomeWhereIllustration.h"

#include "Voxtide/toolkit/VoxtideMenuBarIcon.h"
#include "Voxtide/toolkit/VoxtideShape.h"
#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QTime>
#include <algorithm>

namespace {

// The menu's divider line lies below this many entries.
constexpr int entriesAboveDivider = 2;

// The icon square plus its padding on both sides: 18 + 2 * 3 = 24.
constexpr int paddedIconSide = WelcomeWhereIllustration::iconSide + 2 * WelcomeWhereIllustration::iconPadding;

const QFont& clockFont()
{
    // Built once and shared by clockWidth() and paintEvent(), so the measured and drawn clock
    // agree.
    static const QFont font = VoxtideTheme::systemFont(WelcomeWhereIllustration::clockPoints, QFont::Medium);
    return font;
}

qreal menuEntryHeight()
{
    // One row per entry: the body font's line height plus 6 above and 6 below.
    return QFontMetricsF(VoxtideTheme::bodyFont()).height() + 2 * WelcomeWhereIllustration::menuEntryVerticalPadding;
}

// The icon artwork in one colour, as the tray tints a mask image.
QImage tintedIcon(const QColor& color, qreal devicePixelRatio)
{
    // Sized in device pixels so the artwork stays sharp; a ratio of 2 gives 36 by 36.
    const QSize pixels = (QSizeF(WelcomeWhereIllustration::iconSide, WelcomeWhereIllustration::iconSide) * devicePixelRatio).toSize();
    QImage image = VoxtideMenuBarIcon::idleIcon().pixmap(pixels).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    // SourceIn keeps the artwork's alpha and replaces every colour with the given one.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    // With the ratio set, drawImage places it as 18 logical pixels.
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

} // namespace

WelcomeWhereIllustration::WelcomeWhereIllustration(QWidget* parent)
    : QWidget(parent)
    , clockText_(QLocale().toString(QTime::currentTime(), clockFormat))
{
    VoxtideAccessibleWidget::installFactory();
    VoxtideTheme::followAppearance(this);
}

qreal WelcomeWhereIllustration::clockWidth() const
{
    return QFontMetricsF(clockFont()).horizontalAdvance(clockText_);
}

qreal WelcomeWhereIllustration::menuHeight() const
{
    // Three entry rows plus one pixel for the divider after the second.
    return 3 * menuEntryHeight() + 1;
}

// From the padded icon's leading edge to the bar's trailing edge.
qreal WelcomeWhereIllustration::contentWidth() const
{
    // Must match clockRect() and paintEvent()'s walk: 24 + 36 + 32 + clock + 12, so 104 plus the
    // clock's width.
    return paddedIconSide + 3 * barItemSpacing + 2 * otherItemSide + clockWidth() + barSidePadding;
}

// The menu's left edge lies contentWidth() in from the bar's right edge; with width 400 and
// contentWidth 150 the bar shrinks to 382, putting the menu's right edge at 382 - 150 + 168 = 400.
QRectF WelcomeWhereIllustration::barRect() const
{
    // The menu hangs from the icon to the right of it; the bar gives up what the menu would need
    // beyond the page's right edge, so both stay whole.
    const qreal barWidth = std::min<qreal>(width(), width() + contentWidth() - menuWidth);
    // With height 300 and a menu 100 high, the top is (300 - 136) / 2 = 82.
    const qreal top = (height() - (barHeight + spacing + menuHeight())) / 2;
    return {0, top, barWidth, barHeight};
}

QRectF WelcomeWhereIllustration::paddedIconRect() const
{
    const QRectF bar = barRect();
    // Centred in the bar: 14 - 12 puts it 2 below the bar's top.
    return {bar.right() - contentWidth(), bar.center().y() - paddedIconSide / 2.0, paddedIconSide, paddedIconSide};
}

QRectF WelcomeWhereIllustration::menuRect() const
{
    return {paddedIconRect().left(), barRect().bottom() + spacing, menuWidth, menuHeight()};
}

QRectF WelcomeWhereIllustration::clockRect() const
{
    const QRectF bar = barRect();
    // Skips three spacings and both placeholder circles, as paintEvent() does.
    const qreal left = paddedIconRect().right() + 3 * barItemSpacing + 2 * otherItemSide;
    return {left, bar.top(), clockWidth() + 1, bar.height()};
}

QStringList WelcomeWhereIllustration::menuEntries()
{
    // The order matters: the first entriesAboveDivider entries sit above the divider line.
    return {tr("Settings…"), tr("Show welcome"), tr("Quit Voxtide")};
}

QRectF WelcomeWhereIllustration::menuEntryRect(qsizetype entry) const
{
    const QRectF menu = menuRect();
    // Entries from index 2 on move down one pixel for the divider; entry 2 starts at menu top + 2
    // rows + 1.
    const qreal top = menu.top() + qreal(entry) * menuEntryHeight() + (entry >= entriesAboveDivider ? 1 : 0);
    return {menu.left() + menuEntrySidePadding, top + menuEntryVerticalPadding, menu.width() - 2 * menuEntrySidePadding,
        menuEntryHeight() - 2 * menuEntryVerticalPadding};
}

QAccessibleInterface* WelcomeWhereIllustration::makeAccessible()
{
    // Names and rectangles are lambdas, read when asked, so they follow the widget's current size;
    // the clock comes first, then each entry.
    QList<VoxtideAccessibleWidget::Part> texts{
        {.name = [this] { return clockText_; }, .rect = [this] { return clockRect().toAlignedRect(); }}};
    const QStringList entries = menuEntries();
    for (qsizetype i = 0; i < entries.size(); ++i)
        texts.append({.name = [entry = entries[i]] { return entry; },
            .rect = [this, i] { return menuEntryRect(i).toAlignedRect(); }});
    return new VoxtideAccessibleWidget(this, QAccessible::Grouping, texts);
}

void WelcomeWhereIllustration::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = VoxtideTheme::ink.resolved();
    const QColor border = VoxtideTheme::border.resolved();

    const QRectF bar = barRect();
    painter.fillPath(VoxtideShape::continuousRect(bar, barRadius), VoxtideTheme::surface.resolved());
    VoxtideShape::strokeInside(painter, bar, barRadius, 1, border);

    const QRectF icon = paddedIconRect();
    // Tinted on each paint, so it follows the theme's current ink.
    const QImage artwork = tintedIcon(ink, painter.device()->devicePixelRatioF());
    if (!artwork.isNull())
        painter.drawImage(icon.topLeft() + QPointF(iconPadding, iconPadding), artwork);
    // The outline sits outlineOutset beyond the padded icon on each side and is stroked inward.
    VoxtideShape::strokeInside(painter, icon.adjusted(-outlineOutset, -outlineOutset, outlineOutset, outlineOutset),
        outlineRadius, outlineWidth, ink);

    qreal x = icon.right() + barItemSpacing;
    // Each step advances by a circle and a spacing, ending where clockRect() begins.
    for (int item = 0; item < 2; ++item) {
        const QRectF circle(x, bar.center().y() - otherItemSide / 2.0, otherItemSide, otherItemSide);
        painter.fillPath(VoxtideShape::capsule(circle), VoxtideTheme::inkTertiary.resolved());
        x = circle.right() + barItemSpacing;
    }
    painter.setFont(clockFont());
    painter.setPen(ink);
    painter.drawText(clockRect(), Qt::AlignLeft | Qt::AlignVCenter, clockText_);

    const QRectF menu = menuRect();
    const QPainterPath menuShape = VoxtideShape::continuousRect(menu, menuRadius);
    painter.fillPath(menuShape, VoxtideTheme::surface.resolved());
    painter.save();
    // The clip keeps the divider and text inside the rounded corners; it is restored before the
    // border is stroked so the border is not clipped.
    painter.setClipPath(menuShape);
    painter.setFont(VoxtideTheme::bodyFont());
    const QStringList entries = menuEntries();
    // Same offset as menuEntryRect(): the divider follows the second row.
    painter.fillRect(QRectF(menu.left(), menu.top() + entriesAboveDivider * menuEntryHeight(), menu.width(), 1), border);
    for (qsizetype entry = 0; entry < entries.size(); ++entry)
        painter.drawText(menuEntryRect(entry), Qt::AlignLeft | Qt::AlignVCenter, entries[entry]);
    painter.restore();
    VoxtideShape::strokeInside(painter, menu, menuRadius, 1, border);
}
