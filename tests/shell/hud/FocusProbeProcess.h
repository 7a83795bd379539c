#pragma once

#include "tests/support/EventLoop.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <chrono>

// The focus probe (tests/shell/FocusProbe.cpp) running for the length of a test, and its report
// lines, read as they come.
class FocusProbeProcess {
public:
    explicit FocusProbeProcess(const QStringList& arguments = {})
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
            while (process_.canReadLine())
                lines_.append(QString::fromUtf8(process_.readLine()).trimmed());
        });
        process_.start(QStringLiteral(FOCUS_PROBE), arguments);
    }
    ~FocusProbeProcess()
    {
        process_.kill();
        process_.waitForFinished();
    }
    FocusProbeProcess(const FocusProbeProcess&) = delete;
    FocusProbeProcess& operator=(const FocusProbeProcess&) = delete;

    bool waitFor(const QString& line, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        return testsupport::runEventLoopUntil([&] { return lines_.contains(line); }, limit);
    }
    // Waits for line reading only the probe's output, with no event loop running.
    bool waitWithoutEventLoop(const QString& line, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        const QDeadlineTimer deadline(limit);
        while (!lines_.contains(line)) {
            if (deadline.hasExpired())
                return false;
            process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        }
        return true;
    }
    const QStringList& lines() const { return lines_; }
    // The probe's window, once it has reported it; 0 before.
    unsigned long window() const
    {
        for (const QString& line : lines_) {
            if (line.startsWith(QStringLiteral("window ")))
                return line.section(' ', 1).toULong();
        }
        return 0;
    }

private:
    QProcess process_;
    QStringList lines_;
};
