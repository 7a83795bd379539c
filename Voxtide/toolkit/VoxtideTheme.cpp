/*
 * Hands out the named fonts, each built once by a function-local static on its first call. Every
 * size is set as a pixel size, so the application or fixed font keeps its family but not its own
 * size. followAppearance ties a widget's repaint to the desktop's appearance changes.
 */
#include "Voxtide/toolkit/VoxtideTheme.h"

#include "Voxtide/platform/DesktopAppearance.h"
#include "Voxtide/platform/PlatformService.h"

#include <QApplication>
#include <QFontDatabase>
#include <QWidget>
#include <cmath>

namespace {

// Sizes are the design's points, which are logical pixels (as geometry is), not typographic points:
// a 14-point label must fit the same 240-point pill on every screen density.
QFont sized(QFont font, qreal points, QFont::Weight weight)
{
    // setPixelSize takes an int, so sizes are rounded: 13.4 becomes 13 and 13.5 becomes 14.
    font.setPixelSize(static_cast<int>(std::lround(points)));
    font.setWeight(weight);
    return font;
}

QFont fixedFont(qreal points, QFont::Weight weight = QFont::Normal)
{
    return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), points, weight);
}

} // namespace

QFont VoxtideTheme::systemFont(qreal points, QFont::Weight weight)
{
    // Reads QApplication::font() at call time; each named font calls this once, so a later change
    // of the application font does not reach them.
    return sized(QApplication::font(), points, weight);
}

const QFont& VoxtideTheme::titleFont()
{
    static const QFont font = systemFont(20, QFont::DemiBold);
    return font;
}

const QFont& VoxtideTheme::bodyFont()
{
    static const QFont font = systemFont(13);
    return font;
}

const QFont& VoxtideTheme::labelFont()
{
    static const QFont font = systemFont(13, QFont::Medium);
    return font;
}

const QFont& VoxtideTheme::captionFont()
{
    static const QFont font = systemFont(11, QFont::Medium);
    return font;
}

const QFont& VoxtideTheme::detailFont()
{
    static const QFont font = systemFont(11);
    return font;
}

const QFont& VoxtideTheme::hudFont()
{
    static const QFont font = systemFont(14, QFont::DemiBold);
    return font;
}

const QFont& VoxtideTheme::editorFont()
{
    static const QFont font = fixedFont(15);
    return font;
}

const QFont& VoxtideTheme::monoFont()
{
    static const QFont font = fixedFont(12, QFont::Medium);
    return font;
}

void VoxtideTheme::followAppearance(QWidget* widget)
{
    // UniqueConnection keeps repeated calls for one widget, as from a constructor and a style's
    // polish, to one connection; qOverload picks the argument-less update.
    QObject::connect(&platform::Service<platform::DesktopAppearance>::get(),
        &platform::DesktopAppearance::changed, widget, qOverload<>(&QWidget::update), Qt::UniqueConnection);
}
