#include "Voxtide/settings/welcome/WelcomeWhereIllustration.h"

#include "Voxtide/toolkit/VoxtideMenuBarIcon.h"
#include "Voxtide/toolkit/VoxtideShape.h"
#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QTime>
#include <algorithm>
#include <array>

namespace {

constexpr int paddedIconSide = WelcomeWhereIllustration::iconSide + 2 * WelcomeWhereIllustration::iconPadding;

const QFont& clockFont()
{
    static const QFont font = VoxtideTheme::systemFont(WelcomeWhereIllustration::clockPoints, QFont::Medium);
    return font;
}

qreal menuEntryHeight()
{
    return QFontMetricsF(VoxtideTheme::bodyFont()).height() + 2 * WelcomeWhereIllustration::menuEntryVerticalPadding;
}

// The icon artwork in one colour, as the tray tints a mask image.
QImage tintedIcon(const QColor& color, qreal devicePixelRatio)
{
    const QSize pixels = (QSizeF(WelcomeWhereIllustration::iconSide, WelcomeWhereIllustration::iconSide) * devicePixelRatio).toSize();
    QImage image = VoxtideMenuBarIcon::idleIcon().pixmap(pixels).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

} // namespace

WelcomeWhereIllustration::WelcomeWhereIllustration(QWidget* parent)
    : QWidget(parent)
    , clockText_(QLocale().toString(QTime::currentTime(), clockFormat))
{
    VoxtideTheme::followAppearance(this);
}

qreal WelcomeWhereIllustration::clockWidth() const
{
    return QFontMetricsF(clockFont()).horizontalAdvance(clockText_);
}

qreal WelcomeWhereIllustration::menuHeight() const
{
    return 3 * menuEntryHeight() + 1;
}

// From the padded icon's leading edge to the bar's trailing edge.
qreal WelcomeWhereIllustration::contentWidth() const
{
    return paddedIconSide + 3 * barItemSpacing + 2 * otherItemSide + clockWidth() + barSidePadding;
}

QRectF WelcomeWhereIllustration::barRect() const
{
    // The menu hangs from the icon to the right of it; the bar gives up what the menu would need
    // beyond the page's right edge, so both stay whole.
    const qreal barWidth = std::min<qreal>(width(), width() + contentWidth() - menuWidth);
    const qreal top = (height() - (barHeight + spacing + menuHeight())) / 2;
    return {0, top, barWidth, barHeight};
}

QRectF WelcomeWhereIllustration::paddedIconRect() const
{
    const QRectF bar = barRect();
    return {bar.right() - contentWidth(), bar.center().y() - paddedIconSide / 2.0, paddedIconSide, paddedIconSide};
}

QRectF WelcomeWhereIllustration::menuRect() const
{
    return {paddedIconRect().left(), barRect().bottom() + spacing, menuWidth, menuHeight()};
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
    const QImage artwork = tintedIcon(ink, painter.device()->devicePixelRatioF());
    if (!artwork.isNull())
        painter.drawImage(icon.topLeft() + QPointF(iconPadding, iconPadding), artwork);
    VoxtideShape::strokeInside(painter, icon.adjusted(-outlineOutset, -outlineOutset, outlineOutset, outlineOutset),
        outlineRadius, outlineWidth, ink);

    qreal x = icon.right() + barItemSpacing;
    for (int item = 0; item < 2; ++item) {
        const QRectF circle(x, bar.center().y() - otherItemSide / 2.0, otherItemSide, otherItemSide);
        painter.fillPath(VoxtideShape::capsule(circle), VoxtideTheme::inkTertiary.resolved());
        x = circle.right() + barItemSpacing;
    }
    painter.setFont(clockFont());
    painter.setPen(ink);
    painter.drawText(QRectF(x, bar.top(), clockWidth() + 1, bar.height()), Qt::AlignLeft | Qt::AlignVCenter, clockText_);

    const QRectF menu = menuRect();
    const QPainterPath menuShape = VoxtideShape::continuousRect(menu, menuRadius);
    painter.fillPath(menuShape, VoxtideTheme::surface.resolved());
    painter.save();
    painter.setClipPath(menuShape);
    painter.setFont(VoxtideTheme::bodyFont());
    qreal y = menu.top();
    const std::array<QString, 3> entries{tr("Settings…"), tr("Show welcome"), tr("Quit Voxtide")};
    for (std::size_t entry = 0; entry < entries.size(); ++entry) {
        if (entry == 2) {
            painter.fillRect(QRectF(menu.left(), y, menu.width(), 1), border);
            y += 1;
        }
        const QRectF line(menu.left() + menuEntrySidePadding, y + menuEntryVerticalPadding,
            menu.width() - 2 * menuEntrySidePadding, menuEntryHeight() - 2 * menuEntryVerticalPadding);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, entries[entry]);
        y += menuEntryHeight();
    }
    painter.restore();
    VoxtideShape::strokeInside(painter, menu, menuRadius, 1, border);
}
