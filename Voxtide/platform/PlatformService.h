#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace platform {

// Process-wide access to one platform capability (a key monitor, the clipboard, ...). The
// composition root installs an implementation before the capability is first used: the program
// installs the Linux ones at start-up, a test installs fakes or real ones of its choosing. Code
// above the platform layer only calls get() and never learns which implementation answered.
//
// Threads: install() runs before any thread uses the capability (start-up, or between tests);
// get() may then be called from any thread.
template <class Interface>
class Service {
public:
    static Interface& get()
    {
        Interface* implementation = slot().get();
        if (implementation == nullptr) {
            // A missing install is a wiring mistake of the program itself, never a user's.
            std::fprintf(stderr, "FATAL ERROR: a platform capability was used before it was installed.\n");
            std::abort();
        }
        return *implementation;
    }

    static bool isInstalled() { return slot() != nullptr; }

    // Replaces the implementation and hands back the previous one (tests restore it).
    static std::unique_ptr<Interface> install(std::unique_ptr<Interface> implementation)
    {
        return std::exchange(slot(), std::move(implementation));
    }

private:
    static std::unique_ptr<Interface>& slot()
    {
        static std::unique_ptr<Interface> instance;
        return instance;
    }
};

} // namespace platform
