#pragma once

#include <QString>
#include <QWidget>

class QCloseEvent;

// A top-level window with a title bar and a close button that hosts one view, and says when it is
// about to close, whether by its close button, the window manager or the program.
//
// Threads: GUI thread only.
class HostWindow final : public QWidget {
    Q_OBJECT
public:
    // Takes content as its child.
    HostWindow(QWidget* content, const QString& title);

    // Shows the window and brings it in front of the desktop's other windows.
    void makeKeyAndOrderFront();

signals:
    void willClose(HostWindow* window);

protected:
    void closeEvent(QCloseEvent* event) override;
};
