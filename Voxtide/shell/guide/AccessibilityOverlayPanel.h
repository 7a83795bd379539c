#pragma once

#include <QPoint>
#include <QWidget>
#include <optional>

// The guide's window: frameless, above other windows, never taking the focus nor activating the
// program, transparent around its bar, and moved by dragging its background.
//
// Threads: GUI thread only.
class AccessibilityOverlayPanel : public QWidget {
    Q_OBJECT
public:
    explicit AccessibilityOverlayPanel(QWidget* contentView);

    QWidget* contentView() const { return contentView_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* contentView_;
    // Where the background was grabbed, in the window, while the window follows the pointer.
    std::optional<QPoint> grabbedAt_;
};
