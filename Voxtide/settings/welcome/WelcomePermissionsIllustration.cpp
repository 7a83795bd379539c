/*
 * Shows a bordered card with a Microphone row and an Accessibility row, each ending in either a
 * granted badge or a button that acts. The offers on screen are remembered. On each stateChanged
 * from the WelcomeView, follow recomputes them and rebuilds only a row whose offer changed,
 * swapping it into the card in place. replaceRow puts off deleting the old row.
 */
#include "Voxtide/settings/welcome/WelcomePermissionsIllustration.h"

#include "Voxtide/settings/welcome/WelcomeGrantedBadge.h"
#include "Voxtide/settings/welcome/WelcomeSurfaceBox.h"
#include "Voxtide/settings/welcome/WelcomeView.h"
#include "Voxtide/shell/guide/AccessibilityOverlayController.h"
#include "Voxtide/toolkit/VoxtidePrimaryButtonStyle.h"
#include "Voxtide/toolkit/VoxtideRow.h"
#include "Voxtide/toolkit/VoxtideRowDivider.h"
#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

namespace {

using Status = WelcomeView::MicrophoneStatus;

// Granted gives a badge and drops the action. Otherwise a primary button runs the action on click;
// the button is the connection's context, so the connection ends with it.
QWidget* control(bool isGranted, const QString& buttonTitle, std::function<void()> action)
{
    if (isGranted)
        return new WelcomeGrantedBadge;
    auto* button = new QPushButton(buttonTitle);
    VoxtidePrimaryButtonStyle::apply(button);
    QObject::connect(button, &QPushButton::clicked, button, std::move(action));
    return button;
}

} // namespace

WelcomePermissionsIllustration::WelcomePermissionsIllustration(WelcomeView& view, QWidget* parent)
    : QWidget(parent)
    , view_(view)
    , shownMicrophoneOffer_(microphoneOffer())
    , shownAccessibilityOffer_(accessibilityOffer())
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new WelcomeSurfaceBox(cornerRadius, VoxtideTheme::border);
    card_ = new QVBoxLayout(box);
    card_->setContentsMargins(0, 0, 0, 0);
    card_->setSpacing(0);
    microphoneRow_ = makeMicrophoneRow(shownMicrophoneOffer_);
    accessibilityRow_ = makeAccessibilityRow(shownAccessibilityOffer_);
    card_->addWidget(microphoneRow_);
    card_->addWidget(new VoxtideRowDivider);
    card_->addWidget(accessibilityRow_);
    outer->addWidget(box, 0, Qt::AlignVCenter);

    connect(&view_, &WelcomeView::stateChanged, this, &WelcomePermissionsIllustration::follow);
}

WelcomePermissionsIllustration::Offer WelcomePermissionsIllustration::microphoneOffer() const
{
    // Authorized gives granted, denied or restricted send the user to settings, and any other
    // status offers to ask.
    switch (view_.micStatus()) {
    case Status::authorized:
        return Offer::granted;
    case Status::denied:
    case Status::restricted:
        return Offer::openSettings;
    default:
        return Offer::ask;
    }
}

WelcomePermissionsIllustration::Offer WelcomePermissionsIllustration::accessibilityOffer() const
{
    // Accessibility has no ask offer: it is either granted or sent to settings.
    return view_.axGranted() ? Offer::granted : Offer::openSettings;
}

VoxtideRow* WelcomePermissionsIllustration::makeMicrophoneRow(Offer offer)
{
    return new VoxtideRow(QStringLiteral("Microphone"),
        QStringLiteral("So Voxtide can hear you. Transcription runs on this computer."),
        control(offer == Offer::granted, offer == Offer::ask ? QStringLiteral("Allow") : QStringLiteral("Open Sound Settings"),
            [this] { view_.handleMicrophoneButton(); }));
}

VoxtideRow* WelcomePermissionsIllustration::makeAccessibilityRow(Offer offer)
{
    return new VoxtideRow(QStringLiteral("Accessibility"),
        QStringLiteral("So it can find the text field and paste into it."),
        control(offer == Offer::granted, QStringLiteral("Open System Settings"),
            [] { AccessibilityOverlayController::shared().show(true); }));
}

void WelcomePermissionsIllustration::replaceRow(VoxtideRow*& row, VoxtideRow* replacement)
{
    // replaceWidget returns the layout item that held the old row; deleting it frees only the
    // item.
    delete card_->replaceWidget(row, replacement);
    // The old row may be the sender of the click that led here.
    row->hide();
    // deleteLater frees the row once control is back in the event loop, after any click still
    // being handled. Hiding it first takes it off screen at once.
    row->deleteLater();
    // row refers to the member, so this updates microphoneRow_ or accessibilityRow_ itself.
    row = replacement;
}

void WelcomePermissionsIllustration::follow()
{
    // Offers are compared rather than statuses, so a move from denied to restricted keeps the
    // existing row.
    if (const Offer offer = microphoneOffer(); offer != shownMicrophoneOffer_) {
        shownMicrophoneOffer_ = offer;
        replaceRow(microphoneRow_, makeMicrophoneRow(offer));
    }
    if (const Offer offer = accessibilityOffer(); offer != shownAccessibilityOffer_) {
        shownAccessibilityOffer_ = offer;
        replaceRow(accessibilityRow_, makeAccessibilityRow(offer));
    }
}
