#pragma once

#include "Voxtide/toolkit/VoxtideAccessibleElement.h"

#include <QAccessibleWidget>
#include <QList>
#include <functional>

// A widget that draws its own texts or parts, as assistive technologies see it: an element of a
// fitting role, named by the widget's accessible name and described by its accessible
// description, whose first children are the drawn parts, each an element of its own, followed by
// the widget's child widgets.
//
// Threads: GUI thread only (Qt's accessibility bridge asks there).
class VoxtideAccessibleWidget : public QAccessibleWidget {
public:
    using Part = VoxtideAccessibleElement::Part;

    // A widget that says how it is seen; Qt asks it once the factory is installed.
    class Source {
    public:
        virtual ~Source() = default;
        virtual QAccessibleInterface* makeAccessible() = 0;
    };

    // Makes Qt ask every Source widget for its element; later calls change nothing. A Source
    // widget calls it before anything can ask for its element.
    static void installFactory();
    // Tells assistive technologies that the words or the state of a widget's drawn part changed.
    static void partChanged(QWidget* widget, int index);

    // press, when set, is the element's own action ("Press", or showing the menu of a menu
    // button); hidesChildWidgets makes the element read as one, without its child widgets.
    VoxtideAccessibleWidget(QWidget* widget, QAccessible::Role role, QList<Part> parts = {},
        std::function<void()> press = {}, bool hidesChildWidgets = false);
    ~VoxtideAccessibleWidget() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    QString action() const;

    QList<QAccessible::Id> parts_;
    std::function<void()> press_;
    bool hidesChildWidgets_;
};
