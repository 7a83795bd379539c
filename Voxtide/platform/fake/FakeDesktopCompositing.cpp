/*
 * Holds whether compositing runs, and emits changed() only when setCompositing flips that value.
 */
#include "Voxtide/platform/fake/FakeDesktopCompositing.h"

namespace platform {

void FakeDesktopCompositing::setCompositing(bool isCompositing)
{
    if (isCompositing_ == isCompositing)
        return;
    isCompositing_ = isCompositing;
    emit changed();
}

} // namespace platform
