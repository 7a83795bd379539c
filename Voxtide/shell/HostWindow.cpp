#include "Voxtide/shell/HostWindow.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QVBoxLayout>
#include <mutex>

namespace {

// Qt shows a plain widget as a filler, even at the top; screen readers look for windows (frames)
// at the top of an application, as the desktop's other programs have them.
QAccessibleInterface* makeInterface(const QString&, QObject* object)
{
    if (auto* window = qobject_cast<HostWindow*>(object))
        return new QAccessibleWidget(window, QAccessible::Window);
    return nullptr;
}

} // namespace

HostWindow::HostWindow(QWidget* content, const QString& title)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(makeInterface); });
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
