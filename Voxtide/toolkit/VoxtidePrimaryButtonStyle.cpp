/*
 * Chooses the primary look's fill and text colours from the enabled flag, resolving each theme
 * colour when asked.
 */
#include "Voxtide/toolkit/VoxtidePrimaryButtonStyle.h"

#include "Voxtide/toolkit/VoxtideTheme.h"

QColor VoxtidePrimaryButtonStyle::fill(bool isEnabled) const
{
    return isEnabled ? VoxtideTheme::ink.resolved() : VoxtideTheme::hairline.resolved();
}

QColor VoxtidePrimaryButtonStyle::foreground(bool isEnabled) const
{
    return isEnabled ? VoxtideTheme::canvas.resolved() : VoxtideTheme::inkSecondary.resolved();
}
