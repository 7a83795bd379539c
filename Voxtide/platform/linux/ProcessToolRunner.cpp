/*
 * Runs a program with no time limit, blocking until it exits, and answers its exit code, or the
 * error text when it cannot start.
 */
#include "Voxtide/platform/linux/ProcessToolRunner.h"

#include <QProcess>

namespace platform {

std::expected<int, QString> ProcessToolRunner::run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return std::unexpected(process.errorString());
    process.waitForFinished(-1);
    return process.exitCode();
}

} // namespace platform
