/*
 * Gives the secondary look one theme fill and text colour, ignoring the enabled flag.
 */
#include "Voxtide/toolkit/VoxtideSecondaryButtonStyle.h"

#include "Voxtide/toolkit/VoxtideTheme.h"

QColor VoxtideSecondaryButtonStyle::fill(bool) const
{
    return VoxtideTheme::hairline.resolved();
}

QColor VoxtideSecondaryButtonStyle::foreground(bool) const
{
    return VoxtideTheme::ink.resolved();
}
