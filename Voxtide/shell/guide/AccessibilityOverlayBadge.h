#pragma once

#include <QWidget>

// The "DRAG" tag on the guide's icon: small bold text on a dark capsule. Presses pass through it to
// the icon beneath.
class AccessibilityOverlayBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal horizontalPadding = 4;
    static constexpr qreal verticalPadding = 1.5;

    explicit AccessibilityOverlayBadge(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
