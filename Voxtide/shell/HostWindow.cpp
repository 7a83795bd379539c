#include "Voxtide/shell/HostWindow.h"

#include <QCloseEvent>
#include <QVBoxLayout>

HostWindow::HostWindow(QWidget* content, const QString& title)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

void HostWindow::makeKeyAndOrderFront()
{
    show();
    raise();
    activateWindow();
}

void HostWindow::closeEvent(QCloseEvent* event)
{
    emit willClose(this);
    QWidget::closeEvent(event);
}
