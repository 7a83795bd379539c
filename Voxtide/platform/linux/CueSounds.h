#pragma once

#include "Voxtide/platform/NamedSounds.h"

#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <map>

namespace platform {

// The cue sounds shipped as WAV files among the program's resources ("Pop.wav", "Tink.wav"), each
// read into memory once when this is made, so a cue starts at once. Every cue plays through an
// output stream of its own that closes when the cue has played: a stream kept open between cues,
// even paused, has the sound server wake the program twice a second while it idles. A missing or
// unreadable file is no sound.
class CueSounds final : public NamedSounds {
public:
    CueSounds();
    ~CueSounds() override;

    bool play(const QString& name) override;

private:
    struct Cue {
        QAudioFormat format;
        QByteArray samples; // 16-bit, interleaved
    };

    std::map<QString, Cue> cues_;
    QObject playing_; // owns the outputs of the cues that play now
};

} // namespace platform
