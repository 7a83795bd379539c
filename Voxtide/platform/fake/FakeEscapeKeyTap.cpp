#include "Voxtide/platform/fake/FakeEscapeKeyTap.h"

#include "Voxtide/platform/ModifierFlags.h"

namespace platform {

bool FakeEscapeKeyTap::install(Handler handler)
{
    if (installed_)
        return true;
    if (refusesInstall)
        return false;
    handler_ = std::move(handler);
    installed_ = true;
    ++installCount_;
    return true;
}

void FakeEscapeKeyTap::uninstall()
{
    installed_ = false;
    handler_ = nullptr;
}

void FakeEscapeKeyTap::setIntercepting(bool intercepting)
{
    intercepting_ = intercepting;
}

std::optional<bool> FakeEscapeKeyTap::press(const KeyDown& keyDown)
{
    // The real grab holds only plain Escape: the four modifiers that change a key's meaning let
    // the press through untouched.
    constexpr std::uint64_t passingModifiers = modifierflag::shift | modifierflag::control
        | modifierflag::option | modifierflag::command;
    if (!installed_ || !intercepting_ || keyDown.keyCode != keycode::escape || (keyDown.flags & passingModifiers) != 0)
        return std::nullopt;
    return handler_ && handler_(keyDown);
}

} // namespace platform
