#pragma once

#include "Voxtide/platform/NamedSounds.h"

#include <QStringList>

namespace platform {

// Records the sounds it was asked to play; knows "Pop" and "Tink" unless the test says otherwise.
class FakeNamedSounds final : public NamedSounds {
public:
    bool play(const QString& name) override
    {
        if (!known.contains(name))
            return false;
        played.append(name);
        return true;
    }

    QStringList known {QStringLiteral("Pop"), QStringLiteral("Tink")};
    QStringList played;
};

} // namespace platform
