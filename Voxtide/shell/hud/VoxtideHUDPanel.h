#pragma once

#include <QWidget>

// A heads-up window that holds one widget (the accessibility guide's bar): frameless, above
// ordinary windows, translucent around what it draws, and never taking the keyboard focus or
// activating the program, so the text field the user works in keeps the focus. A click on it still
// acts at once. The pill draws on a bare window instead (VoxtideHUDHostingView).
class VoxtideHUDPanel : public QWidget {
    Q_OBJECT
public:
    explicit VoxtideHUDPanel(QWidget* contentView);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* contentView_;
};
