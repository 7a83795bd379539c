/*
 * Derives what a click on the pill does from the phase, the trigger mode and whether cancelling is
 * armed, and combines that with the pointer's presence to pick the dot's look and the action word.
 * setPhase is the only place arming changes: every phase change cancels any pending arming task
 * and disarms, and entering transcribing schedules arming on the clock after cancelArmingDelay.
 */
#include "Voxtide/shell/hud/VoxtideHUDInteraction.h"

VoxtideHUDInteraction::VoxtideHUDInteraction(MainQueueClock& clock, QObject* parent)
    : QObject(parent)
    , clock_(clock)
{
}

void VoxtideHUDInteraction::setIsPointerOver(bool isPointerOver)
{
    isPointerOver_ = isPointerOver;
    emit isPointerOverChanged();
}

void VoxtideHUDInteraction::setIsToggleMode(bool isToggleMode)
{
    isToggleMode_ = isToggleMode;
    emit isToggleModeChanged();
}

void VoxtideHUDInteraction::setCancelArmed(bool cancelArmed)
{
    cancelArmed_ = cancelArmed;
    emit cancelArmedChanged();
}

bool VoxtideHUDInteraction::canFinish() const
{
    // Finishing is offered only while listening in toggle mode.
    return phase_ == Phase::listening && isToggleMode_;
}

bool VoxtideHUDInteraction::canCancel() const
{
    return phase_ == Phase::transcribing && cancelArmed_;
}

VoxtideHUDDot::Look VoxtideHUDInteraction::dotLook() const
{
    // While transcribing, the cancel cross shows only once armed and with the pointer over;
    // otherwise the working dot.
    if (phase_ == Phase::transcribing)
        return canCancel() && isPointerOver_ ? VoxtideHUDDot::Look::cancel : VoxtideHUDDot::Look::working;
    return canFinish() && isPointerOver_ ? VoxtideHUDDot::Look::stop : VoxtideHUDDot::Look::recording;
}

std::optional<QString> VoxtideHUDInteraction::actionWord() const
{
    if (canFinish() && isPointerOver_)
        return QStringLiteral("Finish");
    if (canCancel() && isPointerOver_)
        return QStringLiteral("Cancel");
    return std::nullopt;
}

void VoxtideHUDInteraction::setPhase(Phase newPhase)
{
    // Repeating the current phase returns early, so it neither restarts the arming delay nor
    // disarms.
    if (newPhase == phase_)
        return;
    phase_ = newPhase;
    emit phaseChanged();
    if (armTask_)
        armTask_->cancel();
    setCancelArmed(false);
    if (newPhase != Phase::transcribing)
        return;
    // The task belongs to this object, so it can never outlive it; a cancelled one never runs.
    armTask_ = clock_.schedule(cancelArmingDelay, [this] { setCancelArmed(true); });
}

// With neither action available, a click does nothing.
void VoxtideHUDInteraction::performAction()
{
    if (canFinish())
        onFinish();
    else if (canCancel())
        onCancel();
}
