#pragma once

#include "Voxtide/toolkit/VoxtideAccessibleLeaf.h"

class VoxtideHUDHostingView;

// The pill as accessibility clients see it, the one element inside its window: its label follows
// the interaction model, and it is a button (that can be pressed) exactly when a click does
// something. The dot, bars and label are drawn, not elements of their own: the pill reads as one.
// Made and owned by the window's interface (VoxtideHUDWindowAccessible).
class VoxtideHUDAccessible final : public VoxtideAccessibleLeaf {
public:
    explicit VoxtideHUDAccessible(VoxtideHUDHostingView* view);

    bool isValid() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QString text(QAccessible::Text kind) const override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    VoxtideHUDHostingView* view_;
};
