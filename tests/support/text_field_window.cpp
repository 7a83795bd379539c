// A text field in a process of its own, for tests that paste into another application and read
// the clipboard as another application sees it. It takes the keyboard focus, prints "ready", and
// answers one line per command read from standard input (texts and formats in base64):
//   text                          -> text <field text>
//   set-clipboard [format:bytes]  -> ok          (one clipboard item with these formats)
//   clipboard                     -> clipboard [format:bytes]...
//   set-primary, primary          the same for the primary selection (-> primary [format:bytes]...)
//   owns-clipboard                -> yes | no
//   quit                          -> text <field text>, then it exits
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

// After Qt: Xlib defines macros (None, Bool, ...) that clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

constexpr int focusPollIntervalMs = 10;

void reply(const QString& line)
{
    std::cout << line.toStdString() << std::endl;
}

QString encoded(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

QByteArray decoded(QStringView text)
{
    return QByteArray::fromBase64(text.toLatin1());
}

QString fieldText(const QLineEdit& field)
{
    return QStringLiteral("text ") + encoded(field.text().toUtf8());
}

// Changed only to learn the server's time.
constexpr const char* clockProperty = "_VOXTIDE_TEST_CLOCK";

// The server's time now: that of the change of a property on window, made on a connection whose
// events nobody else reads.
Time serverTime(Display* display, Window window)
{
    XChangeProperty(display, window, XInternAtom(display, clockProperty, False), XA_INTEGER, 32, PropModeReplace, nullptr, 0);
    XEvent event;
    XWindowEvent(display, window, PropertyChangeMask, &event);
    return event.xproperty.time;
}

// Waits until the server's clock has moved past its time now, a millisecond at most.
void passTheServerTime(Display* display, Window clock)
{
    const Time now = serverTime(display, clock);
    while (serverTime(display, clock) == now) { }
}

// A user's copy claims the selection with the time of its key press: later than whatever took the
// selection before, and earlier than the claim reaches the server. The helper gets no key press,
// and Qt would claim with the time of the last event it took in, which can be that of the current
// owner's claim: the server hands the selection over all the same, but that owner ignores its loss
// (a Qt program, this very test's). And a claim at the server's time now leaves a Qt program that
// claims next, with the time it heard of this claim, in the same place. So Qt takes in a time
// between the two, as it would from a key press.
void takeTheTimeOfAKeyPress(const QWidget& window)
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* own = XOpenDisplay(nullptr);
    if (x11 == nullptr || own == nullptr)
        return;
    XSetWindowAttributes attributes {};
    attributes.event_mask = PropertyChangeMask;
    const Window clock = XCreateWindow(own, DefaultRootWindow(own), 0, 0, 1, 1, 0, CopyFromParent, InputOnly,
        CopyFromParent, CWEventMask, &attributes);
    passTheServerTime(own, clock);
    // Qt takes in the time of every property change on its windows.
    XChangeProperty(x11->display(), window.winId(), XInternAtom(x11->display(), clockProperty, False), XA_INTEGER, 32,
        PropModeReplace, nullptr, 0);
    XSync(x11->display(), False);
    QCoreApplication::processEvents();
    passTheServerTime(own, clock);
    XCloseDisplay(own);
}

void setClipboard(const QStringList& arguments, QClipboard::Mode mode)
{
    auto contents = std::make_unique<QMimeData>();
    for (const QString& argument : arguments) {
        const qsizetype colon = argument.indexOf(u':');
        contents->setData(QString::fromUtf8(decoded(QStringView(argument).left(colon))),
            decoded(QStringView(argument).mid(colon + 1)));
    }
    QApplication::clipboard()->setMimeData(contents.release(), mode);
}

QString describeClipboard(QClipboard::Mode mode)
{
    // Qt keeps the formats of another owner's clipboard until it handles the owner's change: take
    // in every change the server has sent so far, as an application does between user actions.
    if (const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        XSync(x11->display(), False);
    QCoreApplication::processEvents();
    QString line = mode == QClipboard::Clipboard ? QStringLiteral("clipboard") : QStringLiteral("primary");
    if (const QMimeData* contents = QApplication::clipboard()->mimeData(mode))
        for (const QString& format : contents->formats())
            line += u' ' + encoded(format.toUtf8()) + u':' + encoded(contents->data(format));
    return line;
}

void handle(const QString& command, QLineEdit& field)
{
    QStringList words = command.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    const QString verb = words.takeFirst();
    if (verb == u"text") {
        reply(fieldText(field));
    } else if (verb == u"set-clipboard" || verb == u"set-primary") {
        takeTheTimeOfAKeyPress(field);
        setClipboard(words, verb == u"set-clipboard" ? QClipboard::Clipboard : QClipboard::Selection);
        reply(QStringLiteral("ok"));
    } else if (verb == u"clipboard" || verb == u"primary") {
        reply(describeClipboard(verb == u"clipboard" ? QClipboard::Clipboard : QClipboard::Selection));
    } else if (verb == u"owns-clipboard") {
        reply(QApplication::clipboard()->ownsClipboard() ? QStringLiteral("yes") : QStringLiteral("no"));
    } else if (verb == u"quit") {
        reply(fieldText(field));
        QApplication::quit();
    } else {
        reply(QStringLiteral("unknown ") + verb);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QLineEdit field;
    field.setWindowTitle(QStringLiteral("Voxtide test text field"));
    field.resize(400, 40);
    field.show();
    field.activateWindow();
    field.setFocus();

    QTimer focusWatch;
    QObject::connect(&focusWatch, &QTimer::timeout, [&] {
        if (field.isActiveWindow() && field.hasFocus()) {
            focusWatch.stop();
            reply(QStringLiteral("ready"));
        } else {
            field.activateWindow();
        }
    });
    focusWatch.start(focusPollIntervalMs);

    QSocketNotifier input(fileno(stdin), QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            input.setEnabled(false);
            reply(fieldText(field));
            QApplication::quit();
            return;
        }
        handle(QString::fromStdString(line), field);
    });
    return application.exec();
}
