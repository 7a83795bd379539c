#pragma once

#include <QPixmap>
#include <QPointF>
#include <QUrl>
#include <QWidget>
#include <optional>

// The program's icon as something to drag: pressed with the primary button and moved by more than a
// few points it starts a file drag of appURL that offers copying alone, at most once per press. An
// open hand shows over it, a closed hand while it is dragged. The drag runs an event loop of its
// own inside the icon's mouse handling: whoever owns the icon keeps it until dragEnded().
//
// Threads: GUI thread only.
class DraggableAppIcon : public QWidget {
    Q_OBJECT
public:
    // A move of this many points or less after the press is not yet a drag.
    static constexpr qreal dragThreshold = 3;
    static constexpr qreal clipInset = 1;
    static constexpr qreal cornerRadius = 10;
    static constexpr float hoverOutlineAlpha = 0.4f;
    static constexpr qreal hoverOutlineWidth = 2;

    DraggableAppIcon(QUrl appURL, qreal iconSize, QWidget* parent = nullptr);

    QUrl appURL() const { return appURL_; }
    qreal iconSize() const { return iconSize_; }
    bool isHovered() const { return isHovered_; }
    // Whether a drag started here has not yet returned.
    bool isDragging() const { return isDragging_; }

    // The program's window icon, or the toolkit's keycap drawn in the heads-up text colour while the
    // program has none, at side by side points.
    static QPixmap applicationIcon(qreal side, qreal devicePixelRatio);

signals:
    // A drag started here has returned; the icon is no longer in use by it.
    void dragEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF clipRect() const;
    void startDrag(const QPointF& pressedAt);

    QUrl appURL_;
    qreal iconSize_;
    // The press that may still turn into a drag, in window coordinates.
    std::optional<QPointF> initialMouseDown_;
    bool isHovered_ = false;
    bool isDragging_ = false;
};
