#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The application whose window is in front, as the terminal check of the text clean-up and the
// focus check need it.
class FrontApplication {
public:
    virtual ~FrontApplication() = default;

    // The front application's identifier; none when no window is active or it carries none.
    // Called from the transcription task (a background thread); safe from any thread.
    virtual std::optional<std::string> bundleIdentifier() = 0;
    // The process id of the program that owns the front window, as that program itself knows it
    // (in its own PID namespace); none when no window is active or it does not say. Any thread.
    virtual std::optional<std::int64_t> processId() = 0;
};

} // namespace platform
