#pragma once

#include "Voxtide/toolkit/VoxtideAccessibleWidget.h"

#include <QWidget>

// A 1-point line between two rows, inset so it starts and ends in line with the rows' text.
// Assistive technologies see a separator.
class VoxtideRowDivider : public QWidget, public VoxtideAccessibleWidget::Source {
    Q_OBJECT
public:
    static constexpr int inset = 16;

    explicit VoxtideRowDivider(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {2 * inset, 1}; }

    QAccessibleInterface* makeAccessible() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
