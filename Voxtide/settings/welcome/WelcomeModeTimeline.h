#pragma once

#include "Voxtide/shell/keys/TriggerMode.h"
#include "Voxtide/toolkit/VoxtideAccessibleWidget.h"

#include <QRectF>
#include <QWidget>

// When the microphone is on and when the key is down, over one dictation: the microphone for the
// whole span; the key held for the whole span, or tapped at its start and its end. Assistive
// technologies read the two row labels.
class WelcomeModeTimeline : public QWidget, public VoxtideAccessibleWidget::Source {
    Q_OBJECT
public:
    static constexpr int rowSpacing = 6;
    static constexpr int labelSpacing = 8;
    static constexpr int labelWidth = 28;
    static constexpr int barHeight = 8;
    static constexpr int tapWidth = 10;

    WelcomeModeTimeline(TriggerMode mode, int spanWidth, QWidget* parent = nullptr);

    TriggerMode mode() const { return mode_; }
    void setMode(TriggerMode mode);

    // The area of each row's bars in this widget.
    QRectF micBarRect() const;
    QRectF keyBarRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QAccessibleInterface* makeAccessible() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int rowHeight() const;
    QRect labelRect(int row) const;

    TriggerMode mode_;
    int spanWidth_;
};
