/*
 * Paints a fixed label in small bold type, centred on a nearly opaque black capsule with a thin
 * outline drawn inside its edge. The widget takes its size from the label's measured width and
 * line height plus the header's padding, and mouse events pass through it to whatever lies below.
 */
#include "Voxtide/shell/guide/AccessibilityOverlayBadge.h"

#include "Voxtide/toolkit/VoxtideShape.h"
#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {

constexpr auto text = "DRAG";
constexpr float fillOpacity = 0.85f;
constexpr qreal outlineWidth = 0.5;

const QFont& badgeFont()
{
    static const QFont font = VoxtideTheme::systemFont(8, QFont::Bold);
    return font;
}

} // namespace

AccessibilityOverlayBadge::AccessibilityOverlayBadge(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(sizeHint());
}

QSize AccessibilityOverlayBadge::sizeHint() const
{
    const QFontMetricsF metrics(badgeFont());
    // Rounded up so fractional text metrics never clip the label: an advance of 27.3 with 4
    // padding on each side gives 35.3, so 36.
    return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text) + 2 * horizontalPadding)),
        static_cast<int>(std::ceil(metrics.height() + 2 * verticalPadding)));
}

void AccessibilityOverlayBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = rect();
    QColor fill = Qt::black;
    fill.setAlphaF(fillOpacity);
    painter.fillPath(VoxtideShape::capsule(capsule), fill);
    VoxtideShape::strokeInside(painter, capsule, capsule.height() / 2, outlineWidth, VoxtideTheme::hudStroke);
    painter.setFont(badgeFont());
    painter.setPen(VoxtideTheme::hudText);
    painter.drawText(capsule, Qt::AlignCenter, text);
}
