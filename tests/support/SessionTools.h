#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

namespace testsupport {

// Runs one of the session's command-line tools (pactl, espeak-ng, ...) to its end and answers its
// standard output; none when it could not run, failed or outlasted limit.
inline std::optional<QString> runTool(const QString& program, const QStringList& arguments,
    std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForFinished(static_cast<int>(limit.count()))) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Whether the desktop's active window is of the X class name (as the window manager sees it), read
// by the session's tools rather than through a client of this process's own.
inline bool activeWindowIs(const QString& className)
{
    const auto found = runTool("sh", {"-c", "xprop -id \"$(xdotool getactivewindow 2>/dev/null)\" WM_CLASS 2>/dev/null"});
    return found && found->endsWith(QStringLiteral(", \"") + className + u'"');
}

// The sink the session's virtual microphone listens to (headless-session sets it).
inline QString micSink()
{
    return qEnvironmentVariable("VOXTIDE_MIC_SINK");
}

// Each record stream that a program has open on the sound server (the server's own, such as a
// remap source's, left out), as "source-output-index<TAB>source-index<TAB>client...".
inline QStringList recordStreams()
{
    const QString listing = runTool("pactl", {"list", "short", "source-outputs"}).value_or(QString());
    QStringList streams;
    for (const QString& line : listing.split('\n', Qt::SkipEmptyParts))
        if (line.split('\t').value(2) != "-")
            streams << line;
    return streams;
}

// The session's sound server, as its pid file names it; 0 when it cannot be read.
inline qint64 soundServerProcess()
{
    QFile file(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/pulse/pid");
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

// The index of the named object of a kind pactl lists ("sinks", "sources"), or none.
inline std::optional<QString> indexOf(const QString& kind, const QString& name)
{
    const QString listing = runTool("pactl", {"list", "short", kind}).value_or(QString());
    for (const QString& line : listing.split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split('\t');
        if (fields.size() > 1 && fields[1] == name)
            return fields[0];
    }
    return std::nullopt;
}

} // namespace testsupport
