#pragma once

#include "Voxtide/toolkit/VoxtideAccessibleWidget.h"

#include <QRectF>
#include <QString>
#include <QWidget>

// A mock tray bar at the top of a screen, with the application's keycap icon, two other items and
// a clock, over the application's menu, whose left edge lines up under the icon's. Assistive
// technologies read the clock and the menu's entries.
class WelcomeWhereIllustration : public QWidget, public VoxtideAccessibleWidget::Source {
    Q_OBJECT
public:
    static constexpr int spacing = 8;
    static constexpr int barHeight = 28;
    static constexpr int barItemSpacing = 12;
    static constexpr int barSidePadding = 12;
    static constexpr qreal barRadius = 8;
    static constexpr int iconSide = 18;
    static constexpr int iconPadding = 3;
    static constexpr int outlineOutset = 2;
    static constexpr qreal outlineRadius = 6;
    static constexpr qreal outlineWidth = 2;
    static constexpr int otherItemSide = 16;
    static constexpr qreal clockPoints = 13;
    static constexpr int menuWidth = 168;
    static constexpr qreal menuRadius = 8;
    static constexpr int menuEntrySidePadding = 12;
    static constexpr int menuEntryVerticalPadding = 6;
    // The hour from 1 to 12, the minutes and AM or PM.
    static constexpr auto clockFormat = "h:mm AP";

    explicit WelcomeWhereIllustration(QWidget* parent = nullptr);

    // The clock's text, taken when the page was made.
    QString clockText() const { return clockText_; }
    // Where the parts lie in this widget.
    QRectF barRect() const;
    QRectF paddedIconRect() const;
    QRectF menuRect() const;
    QRectF clockRect() const;
    // The menu's entries and where each one's text lies.
    static QStringList menuEntries();
    QRectF menuEntryRect(qsizetype entry) const;

    QAccessibleInterface* makeAccessible() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal clockWidth() const;
    qreal menuHeight() const;
    qreal contentWidth() const;

    QString clockText_;
};
