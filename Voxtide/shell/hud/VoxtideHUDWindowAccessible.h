#pragma once

#include <QAccessibleObject>

class VoxtideHUDAccessible;
class VoxtideHUDHostingView;

// The pill's window as accessibility clients see it: a window of the application holding one
// element, the pill (VoxtideHUDAccessible), as a widget window holds its content.
class VoxtideHUDWindowAccessible final : public QAccessibleObject {
public:
    explicit VoxtideHUDWindowAccessible(VoxtideHUDHostingView* view);
    ~VoxtideHUDWindowAccessible() override;
    VoxtideHUDWindowAccessible(const VoxtideHUDWindowAccessible&) = delete;
    VoxtideHUDWindowAccessible& operator=(const VoxtideHUDWindowAccessible&) = delete;

    // Makes Qt build this interface for every pill window; later calls change nothing.
    static void installFactory();

    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text kind) const override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

private:
    VoxtideHUDHostingView* view() const;

    // Owned by Qt's registry of interfaces from construction to destruction of this one.
    VoxtideHUDAccessible* pill_;
    QAccessible::Id pillId_;
};
