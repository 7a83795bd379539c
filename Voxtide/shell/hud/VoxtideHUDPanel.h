#pragma once

#include "Voxtide/shell/FloatingPanelWindow.h"

#include <QWidget>
#include <functional>

// A heads-up window that holds one widget (the accessibility guide's bar): frameless, above
// ordinary windows, translucent around what it draws, and never taking the keyboard focus or
// activating the program, so the text field the user works in keeps the focus. A click on it still
// acts at once. Where no compositing manager runs, it takes the shape of the widget's outline. The
// pill draws on a bare window instead (VoxtideHUDHostingView).
class VoxtideHUDPanel : public QWidget {
    Q_OBJECT
public:
    // outline answers the outline of what contentView draws, in contentView's coordinates.
    VoxtideHUDPanel(QWidget* contentView, std::function<QPainterPath()> outline);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* contentView_;
    FloatingPanelShape shape_;
};
