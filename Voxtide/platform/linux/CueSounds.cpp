#include "Voxtide/platform/linux/CueSounds.h"

#include "Voxtide/platform/ApplicationResources.h"

#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <array>
#include <sndfile.hh>

namespace platform {
namespace {

constexpr std::array cueNames {"Pop", "Tink"};

} // namespace

CueSounds::CueSounds()
{
    for (const char* name : cueNames) {
        const auto file = ApplicationResources::url(QString::fromLatin1(name), QStringLiteral("wav"));
        if (!file)
            continue;
        SndfileHandle sound(file->string());
        if (sound.error() != SF_ERR_NO_ERROR || sound.frames() <= 0 || sound.channels() <= 0)
            continue;
        Cue cue;
        cue.format.setSampleRate(sound.samplerate());
        cue.format.setChannelCount(sound.channels());
        cue.format.setSampleFormat(QAudioFormat::Int16);
        cue.samples.resize(static_cast<qsizetype>(sound.frames() * sound.channels() * sizeof(short)));
        const sf_count_t read = sound.readf(reinterpret_cast<short*>(cue.samples.data()), sound.frames());
        cue.samples.resize(static_cast<qsizetype>(read * sound.channels() * sizeof(short)));
        if (!cue.samples.isEmpty())
            cues_.emplace(QString::fromLatin1(name), std::move(cue));
    }
    // Qt connects to the sound server when it is first asked about an output: ask now, at start-up,
    // not at the first cue.
    QMediaDevices::defaultAudioOutput();
}

CueSounds::~CueSounds() = default;

bool CueSounds::play(const QString& name)
{
    const auto found = cues_.find(name);
    if (found == cues_.end())
        return false;
    auto* output = new QAudioSink(found->second.format, &playing_);
    auto* source = new QBuffer(output);
    source->setData(found->second.samples);
    source->open(QIODevice::ReadOnly);
    QObject::connect(output, &QAudioSink::stateChanged, output, [output](QtAudio::State state) {
        // Idle: the cue has played out. Stopped: ended, or the output could not start.
        if (state == QtAudio::IdleState)
            output->stop();
        else if (state == QtAudio::StoppedState)
            output->deleteLater();
    });
    output->start(source);
    return true;
}

} // namespace platform
