#pragma once

#include <QAbstractButton>

// The guide's close button: a cross on a faint circle, with no bezel. It never takes the focus.
class AccessibilityOverlayCloseButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 20;

    explicit AccessibilityOverlayCloseButton(QWidget* parent = nullptr);

    QSize sizeHint() const override { return { side, side }; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
