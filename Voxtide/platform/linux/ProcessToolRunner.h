#pragma once

#include "Voxtide/platform/ToolRunner.h"

namespace platform {

// Tools run as child processes with an argument list (QProcess, no shell), their output passed
// through to this program's own.
class ProcessToolRunner final : public ToolRunner {
public:
    std::expected<int, QString> run(const QString& program, const QStringList& arguments) override;
};

} // namespace platform
