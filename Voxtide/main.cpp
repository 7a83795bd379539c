#include "Voxtide/platform/linux/LinuxPlatform.h"
#include "Voxtide/shell/AppDelegate.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    // Checked before Qt starts, which would otherwise abort with several lines of its own.
    if (const auto problem = platform::LinuxPlatform::desktopProblem()) {
        std::fprintf(stderr, "Error: %s\n", problem->c_str());
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName("Voxtide");
    QApplication::setQuitOnLastWindowClosed(false);
    if (const auto problem = platform::LinuxPlatform::install()) {
        std::fprintf(stderr, "Error: %s\n", problem->c_str());
        return 1;
    }

    AppDelegate delegate;
    QMetaObject::invokeMethod(&delegate, &AppDelegate::applicationDidFinishLaunching, Qt::QueuedConnection);
    return application.exec();
}
