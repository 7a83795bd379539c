/*
 * Measures the label as the wider of the phase word and the action word in the HUD font, and draws
 * the action word in the word's place when there is one.
 */
#include "Voxtide/shell/hud/VoxtideHUDLabel.h"

#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

QSizeF VoxtideHUDLabel::size(const QString& word, const std::optional<QString>& actionWord)
{
    const QFontMetricsF metrics(VoxtideTheme::hudFont());
    qreal width = metrics.horizontalAdvance(word);
    if (actionWord)
        width = std::max(width, metrics.horizontalAdvance(*actionWord));
    // Both sides are rounded up to whole points: advances of 31.2 and 40.5 give a width of 41.
    return { std::ceil(width), std::ceil(metrics.height()) };
}

void VoxtideHUDLabel::paint(QPainter& painter, const QRectF& frame, const QString& word, const std::optional<QString>& actionWord)
{
    painter.setFont(VoxtideTheme::hudFont());
    painter.setPen(VoxtideTheme::hudText);
    // The word stays in the layout, invisible, under an action word.
    painter.drawText(frame, Qt::AlignLeft | Qt::AlignVCenter, actionWord.value_or(word));
}
