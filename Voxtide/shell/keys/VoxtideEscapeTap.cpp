/*
 * Wraps the platform's Escape tap. install hands it handle as the callback, setArmed tells it
 * whether to intercept, and handle decides for each press whether to swallow it. An arming made
 * before install is kept in isArmed_ and passed on at install.
 */
#include "Voxtide/shell/keys/VoxtideEscapeTap.h"

#include "Voxtide/platform/ModifierFlags.h"
#include "Voxtide/platform/PlatformService.h"

namespace {

constexpr std::uint64_t passingModifiers = platform::modifierflag::shift | platform::modifierflag::control
    | platform::modifierflag::option | platform::modifierflag::command;

platform::EscapeKeyTap& platformTap()
{
    return platform::Service<platform::EscapeKeyTap>::get();
}

} // namespace

VoxtideEscapeTap::VoxtideEscapeTap() = default;

VoxtideEscapeTap::~VoxtideEscapeTap()
{
    uninstall();
}

bool VoxtideEscapeTap::install()
{
    if (isInstalled_)
        return true;
    if (!platformTap().install([this](const platform::EscapeKeyTap::KeyDown& keyDown) { return handle(keyDown); }))
        return false;
    isInstalled_ = true;
    // The armed state may have changed while uninstalled, so it is pushed to the platform now.
    platformTap().setIntercepting(isArmed_);
    return true;
}

void VoxtideEscapeTap::uninstall()
{
    if (!isInstalled_)
        return;
    platformTap().uninstall();
    isInstalled_ = false;
}

void VoxtideEscapeTap::setArmed(bool isArmed)
{
    isArmed_ = isArmed;
    if (isInstalled_)
        platformTap().setIntercepting(isArmed);
}

bool VoxtideEscapeTap::handle(const platform::EscapeKeyTap::KeyDown& keyDown)
{
    if (!isArmed_ || (keyDown.flags & passingModifiers) != 0 || keyDown.keyCode != platform::keycode::escape)
        return false;
    // Posting to queue_ moves onEscape off the tap thread onto the GUI thread, and returning true
    // swallows the press.
    QMetaObject::invokeMethod(&queue_, [this] { onEscape(); }, Qt::QueuedConnection);
    return true;
}
