#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>

class VoxtideHUDHostingView;

// The pill as accessibility clients see it, the one element inside its window: its label follows
// the interaction model, and it is a button (that can be pressed) exactly when a click does
// something. The dot, bars and label are drawn, not elements of their own: the pill reads as one.
// Made and owned by the window's interface (VoxtideHUDWindowAccessible).
class VoxtideHUDAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit VoxtideHUDAccessible(VoxtideHUDHostingView* view);

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text kind, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    VoxtideHUDHostingView* view_;
};
