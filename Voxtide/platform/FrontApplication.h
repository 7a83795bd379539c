#pragma once

#include <optional>
#include <string>

namespace platform {

// The application whose window is in front, as the terminal check of the text clean-up needs it.
class FrontApplication {
public:
    virtual ~FrontApplication() = default;

    // The front application's identifier; none when no window is active or it carries none.
    // Called from the transcription task (a background thread); safe from any thread.
    virtual std::optional<std::string> bundleIdentifier() = 0;
};

} // namespace platform
