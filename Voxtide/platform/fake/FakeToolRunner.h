#pragma once

#include "Voxtide/platform/ToolRunner.h"

#include <vector>

namespace platform {

// Records each tool run and answers the outcome the test scripted (exit status 0 unless told).
class FakeToolRunner final : public ToolRunner {
public:
    struct Run {
        QString program;
        QStringList arguments;
    };

    std::expected<int, QString> run(const QString& program, const QStringList& arguments) override
    {
        runs.push_back({ program, arguments });
        return outcome;
    }

    std::vector<Run> runs;
    std::expected<int, QString> outcome = 0;
};

} // namespace platform
