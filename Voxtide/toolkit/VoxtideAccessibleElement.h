#pragma once

#include "Voxtide/toolkit/VoxtideAccessibleLeaf.h"

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>

// A part a widget draws itself (a text, a segment), as assistive technologies see it: an element
// of its own, a child of the widget's element, with a role, words and a place on the screen, and
// optionally a checked state and an action that presses it. It lives as long as the widget's
// element, which owns it.
//
// Threads: GUI thread only (Qt's accessibility bridge asks there).
class VoxtideAccessibleElement final : public VoxtideAccessibleLeaf {
public:
    struct Part {
        QAccessible::Role role = QAccessible::StaticText;
        std::function<QString()> name;
        // In the widget's coordinates.
        std::function<QRect()> rect;
        // Set for a part that can be checked.
        std::function<bool()> isChecked = {};
        // Set for a part that can be pressed.
        std::function<void()> press = {};
    };

    VoxtideAccessibleElement(QWidget* widget, Part part);

    bool isValid() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* focusChild() const override;
    QString text(QAccessible::Text kind) const override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    QPointer<QWidget> widget_;
    Part part_;
};
