#pragma once

#include "Voxtide/toolkit/VoxtideAccessibleWidget.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

// One choice of a segmented control: the value it stands for and its text.
struct VoxtideSegment {
    QVariant value;
    QString label;
};

// Picks one of a few values. The selection belongs to the caller: the control draws whatever
// setSelection() last gave it (a segment is selected when its value equals it) and reports a click
// on a segment through activated(), also for the segment already selected. It takes keyboard focus
// from the keyboard only (a click leaves it where it is) and then shows the focus ring, but no
// key changes the selection. Assistive technologies see a group of radio buttons, one per
// segment, the selected one checked; pressing one acts as a click on it.
class VoxtideSegmentedControl : public QWidget, public VoxtideAccessibleWidget::Source {
    Q_OBJECT
public:
    static constexpr int segmentHeight = 24;
    static constexpr int segmentPadding = 12;
    static constexpr qreal segmentRadius = 6;
    static constexpr int trackPadding = 2;
    static constexpr qreal trackRadius = 8;

    VoxtideSegmentedControl(QList<VoxtideSegment> options, QVariant selection, QWidget* parent = nullptr);

    QVariant selection() const { return selection_; }
    // Shows value as the selection (it changed elsewhere); reports nothing back.
    void setSelection(const QVariant& value);

    // Segment index's rectangle in this widget: the area that takes its clicks.
    QRect segmentRect(qsizetype index) const;
    // The track the segments lie on, inside the focus ring's band.
    QRect trackRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QAccessibleInterface* makeAccessible() override;

signals:
    // The user clicked the segment of value: the caller stores it.
    void activated(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int segmentWidth(qsizetype index) const;
    qsizetype segmentAt(const QPoint& point) const;
    // What a click on segment index does: it shows and reports its value.
    void choose(qsizetype index);

    QList<VoxtideSegment> options_;
    QVariant selection_;
    qsizetype pressedSegment_ = -1;
};
