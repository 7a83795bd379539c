#include "Voxtide/platform/Console.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace platform {
namespace {

std::mutex& consoleMutex()
{
    static std::mutex mutex;
    return mutex;
}

Console::Sink& currentSink()
{
    static Console::Sink sink;
    return sink;
}

} // namespace

void Console::printLine(std::string_view line)
{
    std::scoped_lock guard(consoleMutex());
    if (const Sink& sink = currentSink()) {
        sink(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    // Flushed at once so the lines keep their order with whisper.cpp's own lines on standard error.
    std::fflush(stdout);
}

Console::Sink Console::setSink(Sink sink)
{
    std::scoped_lock guard(consoleMutex());
    return std::exchange(currentSink(), std::move(sink));
}

} // namespace platform
