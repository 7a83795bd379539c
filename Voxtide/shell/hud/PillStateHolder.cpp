/*
 * Setters store first and emit after, so connected slots already read the new value.
 */
#include "Voxtide/shell/hud/PillStateHolder.h"

void PillStateHolder::setMode(Mode mode)
{
    mode_ = std::move(mode);
    emit modeChanged();
}

void PillStateHolder::setAudioLevel(double audioLevel)
{
    audioLevel_ = audioLevel;
    emit audioLevelChanged();
}
