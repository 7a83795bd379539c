#pragma once

#include <QString>
#include <QStringList>
#include <expected>

namespace platform {

// Runs a system tool directly, never through a shell, so no argument is ever read as a command.
// The tool's output goes to this program's own output.
//
// Threads: any thread; the call returns only after the tool has exited.
class ToolRunner {
public:
    virtual ~ToolRunner() = default;

    // Answers the tool's exit status, or the description of why it could not be launched.
    virtual std::expected<int, QString> run(const QString& program, const QStringList& arguments) = 0;
};

} // namespace platform
