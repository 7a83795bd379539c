#pragma once

#include "Voxtide/toolkit/VoxtideAccessibleWidget.h"

#include <QString>
#include <QWidget>

// Where the user is in a sequence of steps: a row of small square dots, the current one in ink,
// and the caption "1 of 5". Assistive technologies read it as one element, "Step 1 of 5".
class VoxtideStepProgress : public QWidget, public VoxtideAccessibleWidget::Source {
    Q_OBJECT
public:
    static constexpr int spacing = 8;
    static constexpr int dotSize = 8;
    static constexpr int dotSpacing = 4;
    static constexpr qreal dotRadius = 2;

    // current is the 0-based index of the step shown, total the number of steps (never negative:
    // a negative total draws no dot).
    VoxtideStepProgress(qint64 current, qint64 total, QWidget* parent = nullptr);

    void setStep(qint64 current, qint64 total);

    QString caption() const;
    // Dot index's rectangle in this widget.
    QRect dotRect(qint64 index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QAccessibleInterface* makeAccessible() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 dotCount() const;
    int dotsWidth() const;

    qint64 current_;
    qint64 total_;
};
