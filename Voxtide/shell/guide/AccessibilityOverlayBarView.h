#pragma once

#include <QPainterPath>
#include <QUrl>
#include <QWidget>

class AccessibilityOverlayBadge;
class AccessibilityOverlayCloseButton;
class AccessibilityOverlayController;
class DraggableAppIcon;
class QSequentialAnimationGroup;

// The guide panel's content: a dark rounded bar with the program's icon to drag into the
// desktop's list of allowed applications, a two-line instruction, an arrow that bounces up towards
// the list and a close button. Once access has been granted it shows a green check and a
// confirmation instead, in the same panel.
//
// Threads: GUI thread only.
class AccessibilityOverlayBarView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal arrowOffset READ arrowOffset WRITE setArrowOffset)
public:
    static constexpr int barWidth = 420;
    static constexpr int iconSize = 46;
    static constexpr int spacing = 14;
    static constexpr int minimumSpace = 4;
    static constexpr int horizontalMargin = 16;
    static constexpr int verticalMargin = 12;
    static constexpr int textSpacing = 3;
    static constexpr int checkSpacing = 6;
    static constexpr int arrowSide = 24;
    static constexpr int closeSide = 20;
    static constexpr qreal cornerRadius = 18;
    // The arrow rests 2 points low and bounces 3 points high.
    static constexpr qreal arrowRestOffset = 2;
    static constexpr qreal arrowRaisedOffset = -3;
    static constexpr int arrowBounceMilliseconds = 800;

    explicit AccessibilityOverlayBarView(AccessibilityOverlayController& controller, QWidget* parent = nullptr);
    ~AccessibilityOverlayBarView() override;

    // The file the icon drags: the installed desktop entry when one exists, else the program.
    static QUrl draggedLocation();

    DraggableAppIcon* icon() const { return icon_; }
    AccessibilityOverlayCloseButton* closeButton() const { return closeButton_; }
    // Whether the arrow has come on screen and bounces.
    bool arrowBounce() const { return arrowBounce_; }
    qreal arrowOffset() const { return arrowOffset_; }
    void setArrowOffset(qreal offset);

    // The bar's rounded rectangle and the arrow's square, in this view.
    QRectF barRect() const;
    // The bar's outline: only the bar's shadow falls outside it.
    QPainterPath outline() const;
    QRectF arrowRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void grantChanged();
    void layOut();
    void bounceWhileTheArrowShows();
    qreal rowCentre() const { return barRect().center().y(); }
    qreal textColumnHeight() const;
    void paintTexts(QPainter& painter) const;

    AccessibilityOverlayController& controller_;
    DraggableAppIcon* icon_;
    AccessibilityOverlayBadge* badge_;
    AccessibilityOverlayCloseButton* closeButton_;
    QSequentialAnimationGroup* bounce_;
    bool arrowBounce_ = false;
    qreal arrowOffset_ = arrowRestOffset;
};
