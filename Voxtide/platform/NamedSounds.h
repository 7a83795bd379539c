#pragma once

#include <QString>

namespace platform {

// The short cue sounds the program plays by name ("Pop" when a dictation starts, "Tink" when it
// stops), ready to start within a few milliseconds.
//
// Threads: GUI thread only.
class NamedSounds {
public:
    virtual ~NamedSounds() = default;

    // Starts the sound called name without waiting for it; false, playing nothing, when there is no
    // such sound. A sound that cannot start now (no sound server answers) is skipped.
    virtual bool play(const QString& name) = 0;
};

} // namespace platform
