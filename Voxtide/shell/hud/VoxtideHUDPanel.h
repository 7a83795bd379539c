#pragma once

#include <QWidget>

// The pill's window: frameless, above ordinary windows, translucent around its capsule, and never
// taking the keyboard focus or activating the program, so the text field the user dictates into
// keeps the focus. A click on it still acts at once.
class VoxtideHUDPanel : public QWidget {
    Q_OBJECT
public:
    explicit VoxtideHUDPanel(QWidget* contentView);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* contentView_;
};
