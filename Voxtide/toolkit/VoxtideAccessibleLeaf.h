#pragma once

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>

// What every drawn element that assistive technologies see as one leaf has in common: no object
// of its own, no children, words that cannot be edited and actions without key bindings.
// Subclasses tell the rest (words, place, role, state, actions).
//
// Threads: GUI thread only (Qt's accessibility bridge asks there).
class VoxtideAccessibleLeaf : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    QObject* object() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    void setText(QAccessible::Text kind, const QString& text) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;
};
