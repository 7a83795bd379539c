#pragma once

#include "Voxtide/shell/FloatingPanelWindow.h"
#include "Voxtide/shell/hud/FloatingPillView.h"

#include <QBackingStore>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <optional>

// The pill's window, which carries the pill's view: a bare window with a backing store of its
// own, outside the widget machinery, so a frame costs one drawing of the moving parts and one
// flush of their rectangle. While something moves it redraws those parts on every display frame,
// and it redraws the rest only when what the models make it show has changed. It reports the
// pointer entering and leaving, turns a click inside the capsule into the view's click and
// presents the pill to accessibility (VoxtideHUDWindowAccessible). Where no compositing manager
// runs, the window takes the capsule's shape, which follows the capsule as the models change it.
//
// Threads: GUI thread only.
class VoxtideHUDHostingView : public QWindow {
    Q_OBJECT
public:
    explicit VoxtideHUDHostingView(FloatingPillView rootView);

    FloatingPillView& rootView() { return rootView_; }

    // Called with true when the pointer enters the window, false when it leaves.
    std::function<void(bool)> onHoverChange;

    // The models changed: redraws what that changed on screen, tells accessibility clients when
    // the pill's label or role changed, and keeps the frames running only while something moves.
    void modelChanged();

    // Whether the frames run, redrawing the moving parts.
    bool isAnimating() const { return frameTimer_.isActive(); }

    // The window's accessible interface, which lists it among the application's windows.
    QAccessibleInterface* accessibleRoot() const override;

protected:
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Announced {
        bool isButton;
        QString label;

        bool operator==(const Announced&) const = default;
    };

    QRectF bounds() const;
    void drawAll();
    // Draws region (all of it after a resize) if the window is on screen; answers whether it did.
    bool draw(const QRegion& region);
    void drawFrame();
    void updateAnimation();
    void announceAccessibility();
    // Shapes the window on screen after the capsule, if the capsule has moved or changed its size.
    void followCapsule();
    bool isInCapsule(const QPointF& position) const;

    FloatingPillView rootView_;
    QBackingStore backingStore_;
    FloatingPanelShape shape_;
    // The capsule the window's shape was last made for.
    std::optional<QRectF> shapedCapsule_;
    QTimer frameTimer_;
    // What the still parts showed at the last drawing of the whole window; none until then.
    std::optional<FloatingPillView::Face> drawnFace_;
    std::optional<Announced> announced_;
    bool isPressed_ = false;
};
