#pragma once

#include "Voxtide/shell/hud/VoxtideHUDPanel.h"

#include <QPoint>
#include <optional>

// The guide's window: a floating panel like the pill's, that is moved by dragging its background.
//
// Threads: GUI thread only.
class AccessibilityOverlayPanel : public VoxtideHUDPanel {
    Q_OBJECT
public:
    using VoxtideHUDPanel::VoxtideHUDPanel;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Where the background was grabbed, in the window, while the window follows the pointer.
    std::optional<QPoint> grabbedAt_;
};
