#pragma once

#include <QColor>
#include <QProxyStyle>

class QPushButton;

// What the welcome flow's buttons share: the label in 13-point medium text, 14 points of room at
// each side, 28 points high, on a rounded rectangle; the whole button at 0.85 opacity while
// pressed. The two looks differ only in their colours. A button takes focus from the keyboard only
// and then shows the focus ring in a band kept free around it, so focus never moves the layout.
class VoxtideButtonStyle : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr int height = 28;
    static constexpr int sidePadding = 14;
    static constexpr qreal radius = 8;
    static constexpr qreal pressedOpacity = 0.85;

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
        const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

protected:
    // Gives button the look of style, which lives as long as the button.
    static void install(QPushButton* button, VoxtideButtonStyle* style);

    virtual QColor fill(bool isEnabled) const = 0;
    virtual QColor foreground(bool isEnabled) const = 0;
};
