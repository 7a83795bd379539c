#pragma once

#include <QRectF>
#include <QWidget>

class QPainter;

// The keyboard-focus ring: a 2-point ink band just outside a control, with rounded corners, shown
// only while the control has focus. Controls that carry it keep that band free around their
// content, so focus never moves the layout.
//
// As a widget it wraps any focusable content (a plain button, say) in such a band.
class VoxtideFocusRing : public QWidget {
    Q_OBJECT
public:
    // The width of the band the ring occupies around the content.
    static constexpr qreal width = 2;

    VoxtideFocusRing(QWidget* content, qreal radius, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }

    // Draws the ring around contentRect when isFocused; nothing otherwise.
    static void paint(QPainter& painter, const QRectF& contentRect, qreal radius, bool isFocused);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* content_;
    qreal radius_;
};
