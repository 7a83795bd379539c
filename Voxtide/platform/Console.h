#pragma once

#include <functional>
#include <string_view>

namespace platform {

// The program's diagnostics: plain lines on standard output, no levels, no log file. Lines from
// several threads never interleave. Tests may divert the lines to read them back.
class Console {
public:
    using Sink = std::function<void(std::string_view line)>;

    static void printLine(std::string_view line);

    // Sends every later line to sink instead of standard output (an empty sink restores it) and
    // returns the previous sink.
    static Sink setSink(Sink sink);
};

} // namespace platform
