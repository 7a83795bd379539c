#pragma once

#include "tests/support/EventLoop.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace testsupport {

// Drives the text-field helper program (text_field_window.cpp): another application on the
// same X server with a focused text field, which also reads and sets the clipboard as any other
// application would. Replies are awaited while this process's event loop runs, so it can serve
// the helper's requests for a clipboard that this process owns.
class TextFieldProcess {
public:
    using Formats = std::vector<std::pair<QString, QByteArray>>;

    static constexpr std::chrono::seconds replyLimit {10};

    TextFieldProcess() = default;
    ~TextFieldProcess()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    TextFieldProcess(const TextFieldProcess&) = delete;
    TextFieldProcess& operator=(const TextFieldProcess&) = delete;

    // Starts the helper and waits until its field has the keyboard focus. Off the accessibility
    // bus, as xterm is, nobody can ask it about its focus.
    bool start(bool onAccessibilityBus = true)
    {
        if (!onAccessibilityBus) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
            // Where Qt looks first for the bus: an address that leads nowhere.
            environment.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
            process_.setProcessEnvironment(environment);
        }
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(VOXTIDE_TEXT_FIELD_HELPER), {});
        return readLine() == QStringLiteral("ready");
    }

    qint64 processId() const { return process_.processId(); }

    std::optional<QString> text()
    {
        const std::optional<QString> line = request(QStringLiteral("text"));
        if (!line || !line->startsWith(QStringLiteral("text")))
            return std::nullopt;
        return QString::fromUtf8(QByteArray::fromBase64(line->mid(5).toLatin1()));
    }

    // Waits until the field holds expected (pasting is asynchronous); answers the last text seen.
    std::optional<QString> waitForText(const QString& expected)
    {
        std::optional<QString> seen;
        runEventLoopUntil([&] { return (seen = text()) == expected || !seen; }, replyLimit);
        return seen;
    }

    // Copies formats in the helper (to the primary selection: selects them), and waits until this
    // process has heard of the new owner, as it has long before a dictation ends once a user has
    // copied something.
    bool setClipboard(const Formats& formats, QClipboard::Mode mode = QClipboard::Clipboard)
    {
        QString line = mode == QClipboard::Clipboard ? QStringLiteral("set-clipboard") : QStringLiteral("set-primary");
        for (const auto& [format, bytes] : formats)
            line += u' ' + QString::fromLatin1(format.toUtf8().toBase64()) + u':' + QString::fromLatin1(bytes.toBase64());
        bool changed = false;
        const QMetaObject::Connection watch = QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed,
            [&](QClipboard::Mode changedMode) { changed = changed || changedMode == mode; });
        const bool done = request(line) == QStringLiteral("ok") && runEventLoopUntil([&] { return changed; }, replyLimit);
        QObject::disconnect(watch);
        return done;
    }

    // The clipboard's formats and bytes as this other application reads them, without the targets
    // that only describe the transfer (TARGETS, MULTIPLE, ...): the MIME formats.
    std::optional<Formats> clipboard(QClipboard::Mode mode = QClipboard::Clipboard)
    {
        const QString verb = mode == QClipboard::Clipboard ? QStringLiteral("clipboard") : QStringLiteral("primary");
        const std::optional<QString> line = request(verb);
        if (!line || !line->startsWith(verb))
            return std::nullopt;
        Formats formats;
        for (const QString& entry : line->mid(verb.size()).split(u' ', Qt::SkipEmptyParts)) {
            const QStringList parts = entry.split(u':');
            const QString format = QString::fromUtf8(QByteArray::fromBase64(parts.value(0).toLatin1()));
            if (format.contains(u'/'))
                formats.emplace_back(format, QByteArray::fromBase64(parts.value(1).toLatin1()));
        }
        return formats;
    }

    std::optional<bool> ownsClipboard()
    {
        const std::optional<QString> line = request(QStringLiteral("owns-clipboard"));
        if (!line)
            return std::nullopt;
        return *line == QStringLiteral("yes");
    }

private:
    std::optional<QString> request(const QString& command)
    {
        process_.write((command + u'\n').toUtf8());
        return readLine();
    }

    std::optional<QString> readLine()
    {
        if (!runEventLoopUntil([&] { return process_.canReadLine() || process_.state() == QProcess::NotRunning; }, replyLimit)
            || !process_.canReadLine())
            return std::nullopt;
        return QString::fromUtf8(process_.readLine()).trimmed();
    }

    QProcess process_;
};

} // namespace testsupport
