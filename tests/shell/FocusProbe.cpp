// A small program with a focused text field, standing for the application the user dictates into.
// With the argument "read-only" the field cannot be edited; with "button" a push button has the
// focus instead; with "full-screen" the window fills the screen. It reports on standard output, one line each: "window <id>" once shown, "focus in" and
// "focus out" as its field gains and loses the keyboard focus, "key <Qt key> <modifiers>" for
// every key press that reaches the field and "release <Qt key> <modifiers>" for every release.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

namespace {

void report(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

class Reporter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            report(QStringLiteral("focus in"));
        else if (event->type() == QEvent::FocusOut)
            report(QStringLiteral("focus out"));
        else if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool press = event->type() == QEvent::KeyPress;
            report(QStringLiteral("%1 %2 %3").arg(press ? "key" : "release").arg(key->key()).arg(key->modifiers().toInt()));
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QString kind = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Focus probe"));
    auto* layout = new QVBoxLayout(&window);
    QWidget* field = nullptr;
    if (kind == QStringLiteral("button")) {
        field = new QPushButton(QStringLiteral("Press"), &window);
    } else {
        auto* line = new QLineEdit(&window);
        line->setReadOnly(kind == QStringLiteral("read-only"));
        field = line;
    }
    layout->addWidget(field);
    Reporter reporter;
    field->installEventFilter(&reporter);
    window.setGeometry(40, 40, 320, 80);
    if (kind == QStringLiteral("full-screen"))
        window.showFullScreen();
    else
        window.show();
    window.activateWindow();
    field->setFocus();
    report(QStringLiteral("window %1").arg(window.winId()));
    return application.exec();
}
