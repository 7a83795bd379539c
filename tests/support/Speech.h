#pragma once

#include "tests/support/SessionTools.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

namespace testsupport {

// The time from the first to the last sample louder than threshold, for samples at rate: how
// long a sentence lasts without the silence around it.
inline double voicedSeconds(std::span<const float> samples, double rate, float threshold = 0.02f)
{
    const auto loud = [&](float sample) { return std::abs(sample) > threshold; };
    const auto first = std::ranges::find_if(samples, loud);
    if (first == samples.end())
        return 0;
    const auto last = std::ranges::find_if(samples.rbegin(), samples.rend(), loud);
    return static_cast<double>(std::distance(first, last.base())) / rate;
}

// A spoken sentence made by espeak-ng, to be played into a sink of the session (the virtual
// microphone's sink, or a VirtualSource's).
class Speech {
public:
    explicit Speech(const QString& text)
    {
        if (!folder.isValid() || !runTool("espeak-ng", {"-w", path(), text}))
            throw std::runtime_error("espeak-ng could not synthesize the speech");
        readWave();
    }

    // The whole file's length, and the voiced part's (see voicedSeconds).
    double seconds() const { return seconds_; }
    double voicedSeconds() const { return voicedSeconds_; }

    // The speech as the recorder delivers it: 16 kHz mono 32-bit float (converted by sox); empty
    // when sox fails.
    std::vector<float> samples() const
    {
        QProcess sox;
        sox.start("sox", {path(), "-t", "raw", "-e", "floating-point", "-b", "32", "-r", "16000", "-c", "1", "-"});
        if (!sox.waitForFinished() || sox.exitStatus() != QProcess::NormalExit || sox.exitCode() != 0)
            return {};
        const QByteArray bytes = sox.readAllStandardOutput();
        std::vector<float> converted(static_cast<std::size_t>(bytes.size()) / sizeof(float));
        std::memcpy(converted.data(), bytes.constData(), converted.size() * sizeof(float));
        return converted;
    }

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

    // espeak-ng writes a plain 44-byte header and 16-bit mono samples.
    void readWave()
    {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("the speech file cannot be read");
        const QByteArray bytes = file.readAll();
        constexpr qsizetype headerSize = 44;
        if (bytes.size() <= headerSize || qFromLittleEndian<quint16>(bytes.constData() + 22) != 1
            || qFromLittleEndian<quint16>(bytes.constData() + 34) != 16)
            throw std::runtime_error("the speech file is not 16-bit mono");
        const double rate = qFromLittleEndian<quint32>(bytes.constData() + 24);
        std::vector<float> samples(static_cast<std::size_t>((bytes.size() - headerSize) / 2));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<float>(qFromLittleEndian<qint16>(bytes.constData() + headerSize + 2 * i)) / 32768.0f;
        seconds_ = static_cast<double>(samples.size()) / rate;
        voicedSeconds_ = testsupport::voicedSeconds(samples, rate);
    }

    QTemporaryDir folder;
    double seconds_ = 0;
    double voicedSeconds_ = 0;
};

} // namespace testsupport
