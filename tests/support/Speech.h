#pragma once

#include "tests/support/SessionTools.h"

#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

namespace testsupport {

// A spoken sentence made by espeak-ng, to be played into a sink of the session (the virtual
// microphone's sink, or a VirtualSource's).
class Speech {
public:
    explicit Speech(const QString& text)
    {
        if (!folder.isValid() || !runTool("espeak-ng", {"-w", path(), text}))
            throw std::runtime_error("espeak-ng could not synthesize the speech");
        const auto duration = runTool("soxi", {"-D", path()});
        seconds_ = duration ? duration->toDouble() : 0;
    }

    double seconds() const { return seconds_; }

    // Plays the speech into sink and returns once the server has played all of it.
    bool playInto(const QString& sink) const
    {
        return runTool("paplay", {"-d", sink, path()}).has_value();
    }

    // Starts playing into sink and returns at once; the process ends when the speech has played.
    std::unique_ptr<QProcess> startPlayingInto(const QString& sink) const
    {
        auto process = std::make_unique<QProcess>();
        process->start("paplay", {"-d", sink, path()});
        process->waitForStarted();
        return process;
    }

private:
    QString path() const { return folder.filePath("speech.wav"); }

    QTemporaryDir folder;
    double seconds_ = 0;
};

} // namespace testsupport
