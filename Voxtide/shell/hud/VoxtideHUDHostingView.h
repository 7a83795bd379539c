#pragma once

#include "Voxtide/shell/hud/FloatingPillView.h"

#include <QTimer>
#include <QWidget>
#include <functional>

// Carries the pill's view into its panel: redraws it on every display frame while it is on screen
// (and not otherwise), reports the pointer entering and leaving, turns a click inside the capsule
// into the view's click and presents the pill to accessibility.
//
// Threads: GUI thread only.
class VoxtideHUDHostingView : public QWidget {
    Q_OBJECT
public:
    explicit VoxtideHUDHostingView(FloatingPillView rootView, QWidget* parent = nullptr);

    FloatingPillView& rootView() { return rootView_; }

    // Called with true when the pointer enters the view, false when it leaves.
    std::function<void(bool)> onHoverChange;

    // Tells accessibility clients that the name or role may have changed.
    void accessibilityChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool isInCapsule(const QPointF& position) const;

    FloatingPillView rootView_;
    QTimer frameTimer_;
    bool isPressed_ = false;
};
