#pragma once

#include "Voxtide/toolkit/VoxtideAccessibleWidget.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <optional>

class QMenu;

// One choice of a menu button: its value, the text the button shows while it is selected, and the
// menu item's text when that differs.
struct VoxtideMenuOption {
    QVariant value;
    QString label;
    std::optional<QString> menuLabel = std::nullopt;
};

// A compact drop-down chooser: a pill with the selected option's label and two small chevrons. A
// press anywhere on it opens the desktop's menu of all options, its top-left corner at the pill's
// left edge 4 points above its top edge; choosing an item reports its value through activated(),
// closing the menu without a choice reports nothing. The selection belongs to the caller, as with
// the segmented control. It takes keyboard focus from the keyboard only and then shows the ring, but no key
// opens the menu. Assistive technologies see a combo box, which reads the label shown as its one
// text and whose action opens the menu.
class VoxtideMenuButton : public QWidget, public VoxtideAccessibleWidget::Source {
    Q_OBJECT
public:
    static constexpr int height = 28;
    static constexpr int sidePadding = 16;
    static constexpr int spacing = 8;
    static constexpr qreal radius = 8;
    static constexpr int chipSidePadding = 8;
    static constexpr int chipVerticalPadding = 2;
    static constexpr qreal chipRadius = 4;
    static constexpr int chevronSpacing = 1;
    // How far above the pill's top edge the menu's top edge lies.
    static constexpr int menuRaise = 4;

    VoxtideMenuButton(QList<VoxtideMenuOption> options, QVariant selection, bool chip,
        QWidget* parent = nullptr);

    QVariant selection() const { return selection_; }
    // Shows value as the selection (it changed elsewhere); reports nothing back.
    void setSelection(const QVariant& value);
    // Replaces the options (the menu texts changed, say); the menu built on the next press has them.
    void setOptions(QList<VoxtideMenuOption> options);

    // The label shown: that of the first option whose value equals the selection, else empty.
    QString label() const;
    // The menu items' texts, in the options' order.
    QStringList menuTitles() const;
    // The pill, inside the focus ring's band.
    QRect pillRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QAccessibleInterface* makeAccessible() override;

signals:
    // The user chose the item of value: the caller stores it.
    void activated(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QSizeF labelSize() const;
    QSizeF chevronsSize() const;
    QRectF labelRect() const;
    void openMenu();

    QList<VoxtideMenuOption> options_;
    QVariant selection_;
    bool chip_;
};
