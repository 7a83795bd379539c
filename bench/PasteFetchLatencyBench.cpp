// How long after the paste shortcut the focused application fetches the pasted text from the
// clipboard, and over how long it goes on fetching text, as this program's X selection sees the
// requests (the same watch that holds back the restore). Run it in a desktop session, quiet and
// beside a load, to choose the restore's wait for a fetch:
//   tests/support/headless-session build/bench/paste_fetch_latency_bench [rounds]
// Prints the median, 90th percentile and worst of the first fetch after the keys, and the longest
// span from the first to the last fetch of one paste.
#include "Voxtide/platform/KeyEventPoster.h"
#include "Voxtide/platform/linux/LinuxKeyEventPoster.h"
#include "Voxtide/platform/linux/LinuxPasteboard.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TextFieldProcess.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

using Clock = std::chrono::steady_clock;
using platform::KeyEvent;
using testsupport::runEventLoopUntil;

namespace {

constexpr int defaultRounds = 100;
// Longer than any fetch was seen to come; a paste that is not fetched by then counts as lost.
constexpr std::chrono::seconds fetchLimit {20};
// How long after the first fetch further fetches of the same paste are watched for.
constexpr std::chrono::milliseconds laterFetchWindow {300};

double milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

double percentile(std::vector<double> values, double fraction)
{
    std::ranges::sort(values);
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultRounds;
    platform::LinuxPasteboard<platform::Pasteboard> clipboard(QClipboard::Clipboard);
    platform::LinuxKeyEventPoster keys;
    testsupport::TextFieldProcess field;
    if (!field.start()) {
        std::fprintf(stderr, "the text field helper did not start\n");
        return 1;
    }

    std::vector<double> firstFetch;
    double longestSpan = 0;
    int lost = 0;
    for (int round = 0; round < rounds; ++round) {
        clipboard.clearContents();
        clipboard.writeItem({{QStringLiteral("text/plain"), QByteArray("x")}});
        std::vector<Clock::time_point> fetches;
        clipboard.setTextReadHandler([&] { fetches.push_back(Clock::now()); });
        keys.post(KeyEvent {KeyEvent::keyCodeV, KeyEvent::commandMask, true});
        keys.post(KeyEvent {KeyEvent::keyCodeV, 0, false});
        const Clock::time_point posted = Clock::now();
        if (!runEventLoopUntil([&] { return !fetches.empty(); }, fetchLimit)) {
            ++lost;
            clipboard.setTextReadHandler({});
            continue;
        }
        runEventLoopUntil([] { return false; }, laterFetchWindow);
        clipboard.setTextReadHandler({});
        firstFetch.push_back(milliseconds(fetches.front() - posted));
        longestSpan = std::max(longestSpan, milliseconds(fetches.back() - fetches.front()));
    }
    if (firstFetch.empty()) {
        std::printf("no paste was fetched in %d rounds\n", rounds);
        return 1;
    }
    std::printf("rounds %d, fetched %zu, not fetched within %lld s: %d\n", rounds, firstFetch.size(),
        static_cast<long long>(fetchLimit.count()), lost);
    std::printf("first fetch after the keys: median %.1f ms, 90th percentile %.1f ms, worst %.1f ms\n",
        percentile(firstFetch, 0.5), percentile(firstFetch, 0.9), percentile(firstFetch, 1.0));
    std::printf("longest span from the first to the last fetch of one paste: %.1f ms\n", longestSpan);
    return 0;
}
