#pragma once

#include <QWidget>

class SettingsButton;
class SymbolLabel;

// The control of the Accessibility row in one of its three looks: the "Granted" badge, the repair
// button (the permission worked before and is broken now) or the button that opens the desktop's
// settings. The owner decides the look and acts on the buttons' signals.
class AccessibilityControl : public QWidget {
    Q_OBJECT
public:
    enum class Look { granted, broken, notGranted };

    static constexpr int badgeSpacing = 4;
    static constexpr int buttonSideInset = 16;
    static constexpr int buttonHeight = 28;
    static constexpr qreal buttonRadius = 8;

    explicit AccessibilityControl(QWidget* parent = nullptr);

    Look look() const { return look_; }
    void setLook(Look look);

    SymbolLabel* badge() const { return badge_; }
    SettingsButton* fixButton() const { return fix_; }
    SettingsButton* openButton() const { return open_; }

signals:
    void fixRequested();
    void openRequested();

private:
    SymbolLabel* badge_;
    SettingsButton* fix_;
    SettingsButton* open_;
    Look look_ = Look::granted;
};
