/*
 * Builds the Accessibility row's control from a badge and two action buttons placed side by side,
 * and setLook shows exactly one of the three. Each button is wrapped in a focus ring, so
 * visibility is switched on the button's parent widget (the ring around it) rather than on the
 * button. Clicks on the two buttons are forwarded unchanged as fixRequested and openRequested.
 */
#include "Voxtide/settings/AccessibilityControl.h"

#include "Voxtide/settings/SettingsButton.h"
#include "Voxtide/settings/SymbolLabel.h"
#include "Voxtide/toolkit/VoxtideFocusRing.h"
#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QHBoxLayout>

namespace {

constexpr qreal focusRingRadius = 8;

// Both action buttons share the body font, canvas-coloured text and the control's inset, height
// and radius; only the fill differs.
SettingsButton* actionButton(const QString& title, const VoxtideColor& fill)
{
    return new SettingsButton(title, {.font = VoxtideTheme::bodyFont(), .foreground = VoxtideTheme::canvas,
        .fill = fill, .sideInset = AccessibilityControl::buttonSideInset, .height = AccessibilityControl::buttonHeight,
        .radius = AccessibilityControl::buttonRadius});
}

} // namespace

AccessibilityControl::AccessibilityControl(QWidget* parent)
    : QWidget(parent)
    , badge_(new SymbolLabel(QStringLiteral("Granted"), {.symbol = VoxtideSymbols::Symbol::checkmarkCircle,
          .symbolFont = VoxtideTheme::bodyFont(), .symbolColor = VoxtideTheme::inkSecondary,
          .font = VoxtideTheme::bodyFont(), .textColor = VoxtideTheme::inkSecondary, .spacing = badgeSpacing}))
    , fix_(actionButton(QStringLiteral("Fix Broken Permissions"), VoxtideTheme::accent))
    , open_(actionButton(QStringLiteral("Open System Settings"), VoxtideTheme::ink))
{
    // Only the widget of the current look is visible, and only it counts towards the size.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(badge_);
    layout->addWidget(new VoxtideFocusRing(fix_, focusRingRadius));
    layout->addWidget(new VoxtideFocusRing(open_, focusRingRadius));
    connect(fix_, &SettingsButton::clicked, this, &AccessibilityControl::fixRequested);
    connect(open_, &SettingsButton::clicked, this, &AccessibilityControl::openRequested);
    // Before this call all three widgets are visible; this leaves only the badge, which matches
    // look_'s initial value.
    setLook(Look::granted);
}

void AccessibilityControl::setLook(Look look)
{
    look_ = look;
    badge_->setVisible(look == Look::granted);
    // The ring is hidden, not the bare button, so its frame goes too and the hidden part takes no
    // space in the layout.
    fix_->parentWidget()->setVisible(look == Look::broken);
    open_->parentWidget()->setVisible(look == Look::notGranted);
}
