/*
 * Stores the identifier a test sets behind a mutex, so it can be set and read from different
 * threads.
 */
#include "Voxtide/platform/fake/FakeFrontApplication.h"

namespace platform {

void FakeFrontApplication::setBundleIdentifier(std::optional<std::string> identifier)
{
    std::scoped_lock guard(mutex_);
    identifier_ = std::move(identifier);
}

std::optional<std::string> FakeFrontApplication::bundleIdentifier()
{
    std::scoped_lock guard(mutex_);
    return identifier_;
}

} // namespace platform
