/*
 * Reports a dark scheme from Qt's style hints and forwards their colour-scheme change as this
 * object's changed signal; nothing is stored here.
 */
#include "Voxtide/platform/linux/LinuxDesktopAppearance.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace platform {

LinuxDesktopAppearance::LinuxDesktopAppearance()
{
    connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this,
        &DesktopAppearance::changed);
}

bool LinuxDesktopAppearance::isDark() const
{
    return QGuiApplication::styleHints()->colorScheme() == Qt::ColorScheme::Dark;
}

} // namespace platform
