#pragma once

#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

// The pill's label: the phase word, or the action word in its place while the pointer rests on
// the pill. The label keeps the word's width either way, so the pill never changes size.
class VoxtideHUDLabel {
public:
    static QSizeF size(const QString& word, const std::optional<QString>& actionWord);
    // Draws the label from the leading edge of frame, vertically centred.
    static void paint(QPainter& painter, const QRectF& frame, const QString& word, const std::optional<QString>& actionWord);
};
