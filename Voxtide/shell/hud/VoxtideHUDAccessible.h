#pragma once

#include <QAccessibleWidget>

class VoxtideHUDHostingView;

// The pill as accessibility clients see it: one element whose label follows the interaction
// model, presented as a button (that can be pressed) exactly when a click does something.
class VoxtideHUDAccessible final : public QAccessibleWidget {
public:
    explicit VoxtideHUDAccessible(VoxtideHUDHostingView* view);

    // Makes Qt build this interface for every hosting view; later calls change nothing.
    static void installFactory();

    QAccessible::Role role() const override;
    QString text(QAccessible::Text kind) const override;
    int childCount() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    VoxtideHUDHostingView* view() const;
};
