#pragma once

#include <QProxyStyle>

class QCheckBox;

// The look of an on/off setting: the check box's label at the leading side and a 36 by 22 capsule
// switch at the trailing side. Only the capsule takes clicks; a click flips the value. To
// assistive technologies the check box stays a standard toggle with the same value.
class VoxtideToggleStyle : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr QSize trackSize{36, 22};
    static constexpr int knobDiameter = 16;
    static constexpr int knobInset = 3;
    static constexpr int spacing = 16;
    static constexpr int minimumSpacer = 16;

    // Gives toggle this look; the style lives as long as the toggle.
    static void apply(QCheckBox* toggle);

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
        const QWidget* widget) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

private:
    static QRect trackRect(const QRect& bounds);
};
