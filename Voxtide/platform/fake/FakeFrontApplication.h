#pragma once

#include "Voxtide/platform/FrontApplication.h"

#include <mutex>

namespace platform {

// A front application whose identifier the test sets; none until it does. It has no process.
class FakeFrontApplication : public FrontApplication {
public:
    void setBundleIdentifier(std::optional<std::string> identifier);
    std::optional<std::string> bundleIdentifier() override;
    std::optional<std::int64_t> processId() override { return std::nullopt; }

private:
    std::mutex mutex_;
    std::optional<std::string> identifier_;
};

} // namespace platform
