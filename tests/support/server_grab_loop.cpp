// Grabs the X server again and again, a moment each time, as GTK programs do now and then, so that
// a stop of it may land inside a grab. Says "ready" once it has a connection; runs until killed.
#include <X11/Xlib.h>
#include <cstdio>
#include <unistd.h>

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        XGrabServer(display);
        XSync(display, False);
        ::usleep(2000);
        XUngrabServer(display);
        XSync(display, False);
        ::usleep(2000);
    }
}
