#pragma once

#include "Voxtide/platform/NamedSounds.h"
#include "Voxtide/platform/linux/PulseConnection.h"

#include <QByteArray>
#include <QString>
#include <list>
#include <map>

struct pa_stream;
struct pa_time_event;

namespace platform {

// The cue sounds shipped as WAV files among the program's resources ("Pop.wav", "Tink.wav"), each
// read into memory once when this is made, so a cue starts at once. Every cue plays through an
// output stream of its own on the sound server that closes when the cue has played: a stream kept
// open between cues, even paused, has the sound server wake the program twice a second while it
// idles. The connection to the server is made in the background when this is made, and nothing
// waits for the server: a cue finds no connection accepted yet, or its stream not started in
// time, and it is skipped. A missing or unreadable file is no sound.
class CueSounds final : public NamedSounds {
public:
    CueSounds();
    ~CueSounds() override;

    bool play(const QString& name) override;

private:
    struct Cue {
        int sampleRate = 0;
        int channelCount = 0;
        QByteArray samples; // 16-bit, interleaved
    };
    // One cue on its way through the server.
    struct Playing {
        CueSounds* owner = nullptr;
        std::list<Playing>::iterator self;
        QByteArray samples;
        pa_stream* stream = nullptr;
        pa_time_event* lateness = nullptr; // marks a stream that has not started in time
        bool isLate = false;               // then it closes as soon as it starts, unheard
    };

    static void streamChanged(pa_stream* stream, void* playing);
    void finish(std::list<Playing>::iterator playing);

    std::map<QString, Cue> cues_;
    // Touched only with the connection's lock held.
    std::list<Playing> playing_;
    // Last: its event thread ends before the members above go.
    PulseConnection server_;
};

} // namespace platform
