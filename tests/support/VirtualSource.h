#pragma once

#include "tests/support/EventLoop.h"
#include "tests/support/SessionTools.h"

#include <QProcess>
#include <algorithm>
#include <chrono>
#include <optional>
#include <stdexcept>

namespace testsupport {

// A second virtual microphone in the session: a null sink "<name>_feed" whose monitor is remapped
// into the source <name>, in the given rate and channel count, kept smooth by a trickle of
// silence like the session's own. Unloaded when it goes out of scope.
class VirtualSource {
public:
    explicit VirtualSource(const QString& name, int rate = 48000, int channels = 1)
        : name_(name)
    {
        const QString spec = QString("rate=%1 channels=%2").arg(rate).arg(channels);
        const auto sinkModule = runTool("pactl", {"load-module", "module-null-sink", "sink_name=" + sink(), spec});
        const auto sourceModule = sinkModule ? runTool("pactl", {"load-module", "module-remap-source",
            "source_name=" + name, "master=" + sink() + ".monitor", spec}) : std::nullopt;
        if (!sourceModule)
            throw std::runtime_error("the sound server refused the virtual source");
        modules = {*sourceModule, *sinkModule};
        trickle.setStandardInputFile("/dev/zero");
        trickle.start("pacat", {"--playback", "--raw", "--latency-msec=20", "-d", sink()});
        trickle.waitForStarted();
        // As in the session: once the trickle plays, a suspend and resume restarts the idle sink's
        // clock at the trickle's pace, or the new source stays mute for up to 2 seconds.
        const std::optional<QString> sinkIndex = indexOf("sinks", sink());
        runEventLoopUntil([&] {
            const QString inputs = runTool("pactl", {"list", "short", "sink-inputs"}).value_or(QString());
            return std::ranges::any_of(inputs.split('\n', Qt::SkipEmptyParts),
                [&](const QString& line) { return line.split('\t').value(1) == sinkIndex; });
        }, std::chrono::seconds(5));
        runTool("pactl", {"suspend-sink", sink(), "1"});
        runTool("pactl", {"suspend-sink", sink(), "0"});
    }

    ~VirtualSource()
    {
        trickle.kill();
        trickle.waitForFinished();
        unload();
    }

    VirtualSource(const VirtualSource&) = delete;
    VirtualSource& operator=(const VirtualSource&) = delete;

    QString name() const { return name_; }
    // The sink whose sound this source hears.
    QString sink() const { return name_ + "_feed"; }

    // Makes this source the session's default input.
    bool makeDefault() const
    {
        return runTool("pactl", {"set-default-source", name_}).has_value();
    }

    // Removes the source and its sink from the server, as when a headset is unplugged.
    void unload()
    {
        for (const QString& module : modules)
            runTool("pactl", {"unload-module", module});
        modules.clear();
    }

private:
    QString name_;
    QStringList modules; // the remap source first: it depends on the sink
    QProcess trickle;
};

} // namespace testsupport
