#pragma once

#include "Voxtide/platform/UserDefaults.h"

#include <QTemporaryDir>
#include <memory>

namespace testsupport {

// An empty settings store in a scratch folder, standing in for the user's for as long as it lives.
class TemporaryUserDefaults {
public:
    TemporaryUserDefaults()
        : previous_(platform::UserDefaults::replaceStandard(
              std::make_unique<platform::UserDefaults>(folder_.filePath("settings.json"))))
    {
    }
    ~TemporaryUserDefaults() { platform::UserDefaults::replaceStandard(std::move(previous_)); }

    TemporaryUserDefaults(const TemporaryUserDefaults&) = delete;
    TemporaryUserDefaults& operator=(const TemporaryUserDefaults&) = delete;

    platform::UserDefaults& store() { return platform::UserDefaults::standard(); }

private:
    QTemporaryDir folder_;
    std::unique_ptr<platform::UserDefaults> previous_;
};

} // namespace testsupport
