// A program whose application object ends while other threads keep posting work to the GUI thread,
// as a transcription that finishes during the quit does. It prints one line,
// "ran <n> accepted-after-the-end <n> refused <n>", and ends with status 0 unless something crashed.
#include "Voxtide/platform/MainQueue.h"

#include <QCoreApplication>
#include <array>
#include <atomic>
#include <cstdio>
#include <thread>

int main(int argc, char** argv)
{
    constexpr int postersCount = 4;
    constexpr int ranBeforeTheEnd = 1000;
    auto* application = new QCoreApplication(argc, argv);
    std::atomic<int> ran = 0;
    std::atomic<int> acceptedAfterTheEnd = 0;
    std::atomic<int> refused = 0;
    std::atomic<bool> hasEnded = false;
    std::array<std::jthread, postersCount> posters;
    for (std::jthread& poster : posters) {
        poster = std::jthread([&] {
            // Posts until one is refused: the end has been seen.
            for (;;) {
                const bool endedBefore = hasEnded.load();
                if (!platform::MainQueue::post([&ran] { ++ran; })) {
                    ++refused;
                    return;
                }
                if (endedBefore)
                    ++acceptedAfterTheEnd;
            }
        });
    }
    while (ran.load() < ranBeforeTheEnd)
        QCoreApplication::processEvents();
    delete application;
    hasEnded = true;
    for (std::jthread& poster : posters)
        poster.join();
    std::printf("ran %d accepted-after-the-end %d refused %d\n", ran.load(), acceptedAfterTheEnd.load(), refused.load());
    return 0;
}
