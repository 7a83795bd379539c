#pragma once

#include "Voxtide/toolkit/VoxtideAccessibleWidget.h"

#include <QString>
#include <QWidget>
#include <optional>

// A drawn key: a rounded rectangle of a given size with an optional legend in its bottom-left
// corner. A live key (the trigger key while a dictation records) is drawn in the accent colour.
// Assistive technologies read a key with a legend as its legend and a blank key as a picture.
class VoxtideKeycap : public QWidget, public VoxtideAccessibleWidget::Source {
    Q_OBJECT
public:
    static constexpr qreal radius = 8;
    static constexpr int legendInset = 8;

    VoxtideKeycap(std::optional<QString> legend, bool isLive, int width, int height, QWidget* parent = nullptr);

    bool isLive() const { return isLive_; }
    // Redraws at once in the other look.
    void setLive(bool isLive);

    QSize sizeHint() const override { return size_; }
    QSize minimumSizeHint() const override { return size_; }

    QAccessibleInterface* makeAccessible() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> legend_;
    bool isLive_;
    QSize size_;
};
