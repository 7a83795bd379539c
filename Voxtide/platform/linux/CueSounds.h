#pragma once

#include "Voxtide/platform/NamedSounds.h"

#include <QSoundEffect>
#include <QString>
#include <map>
#include <memory>

namespace platform {

// The cue sounds shipped as WAV files among the program's resources ("Pop.wav", "Tink.wav"), each
// loaded once when this is made, so a cue starts at once. A missing file is no sound.
class CueSounds final : public NamedSounds {
public:
    CueSounds();
    ~CueSounds() override;

    bool play(const QString& name) override;

private:
    std::map<QString, std::unique_ptr<QSoundEffect>> effects_;
};

} // namespace platform
