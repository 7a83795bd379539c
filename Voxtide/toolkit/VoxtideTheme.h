#pragma once

#include "Voxtide/toolkit/VoxtideColor.h"

#include <QColor>
#include <QFont>

class QWidget;

// Every colour and font the application's own views draw with. Colours of the window views follow
// the desktop's appearance; the heads-up colours are the same in both. Fonts are the application's
// system font (or the system's fixed font) at fixed point sizes, made once on first use.
class VoxtideTheme {
public:
    VoxtideTheme() = delete;

    static constexpr VoxtideColor ink{QColor(241, 237, 228), QColor(27, 26, 23)};
    static constexpr VoxtideColor inkSecondary{QColor(170, 164, 150), QColor(95, 90, 79)};
    static constexpr VoxtideColor inkTertiary{QColor(138, 132, 117), QColor(133, 126, 112)};
    static constexpr VoxtideColor canvas{QColor(22, 21, 19), QColor(246, 243, 236)};
    static constexpr VoxtideColor surface{QColor(33, 31, 28), QColor(255, 255, 255)};
    static constexpr VoxtideColor hairline{QColor(48, 45, 40), QColor(227, 221, 208)};
    static constexpr VoxtideColor border{QColor(59, 56, 50), QColor(214, 207, 193)};
    static constexpr VoxtideColor accent{QColor(255, 95, 104), QColor(196, 32, 46)};
    static constexpr VoxtideColor onAccent{QColor(31, 10, 12), QColor(255, 255, 255)};

    static constexpr QColor hudFill{28, 28, 32};
    static constexpr QColor hudStroke{56, 56, 62};
    static constexpr QColor hudText{255, 255, 255};
    static constexpr QColor hudRecord{255, 77, 87};

    // The desktop's interface font at a size in points and a weight.
    static QFont systemFont(qreal points, QFont::Weight weight = QFont::Normal);

    static const QFont& titleFont();
    static const QFont& bodyFont();
    static const QFont& labelFont();
    static const QFont& captionFont();
    static const QFont& detailFont();
    static const QFont& hudFont();
    static const QFont& editorFont();
    static const QFont& monoFont();

    // Repaints widget whenever the desktop's appearance changes, so its colours are resolved anew.
    static void followAppearance(QWidget* widget);
};
