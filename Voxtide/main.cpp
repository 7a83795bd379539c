#include "Voxtide/platform/Console.h"
#include "Voxtide/platform/UserDefaults.h"
#include "Voxtide/platform/linux/LinuxPlatform.h"
#include "Voxtide/platform/linux/X11ClipboardHandOver.h"
#include "Voxtide/shell/AppDelegate.h"
#include "Voxtide/shell/QuitSignals.h"
#include "Voxtide/shell/SingleInstance.h"
#include "Voxtide/settings/SettingsView.h"
#include "Voxtide/settings/welcome/WelcomeView.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A start that cannot go on: one line on the error output, and a failure's status.
int refuseStart(const std::string& problem)
{
    std::fprintf(stderr, "Error: %s\n", problem.c_str());
    return 1;
}

int run(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("Voxtide");
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance;
    const auto claimed = instance.claim();
    if (!claimed)
        return refuseStart(claimed.error().toStdString());
    switch (*claimed) {
    case SingleInstance::Claim::claimed:
        break;
    case SingleInstance::Claim::handedOver:
        platform::Console::printLine("Voxtide is already running: its settings window opens there.");
        return 0;
    case SingleInstance::Claim::unanswered:
        platform::Console::printLine("Voxtide is already running but did not answer in time: its settings window opens once it does.");
        return 0;
    case SingleInstance::Claim::unreachable:
        return refuseStart("Voxtide is already running but could not be reached: nothing opens. Start it again in a moment.");
    }
    if (const auto problem = platform::LinuxPlatform::install())
        return refuseStart(*problem);
    QuitSignals quitSignals;
    if (!quitSignals.install())
        platform::Console::printLine("Warning: Control+C and the end of the session will not quit Voxtide cleanly.");
    QObject::connect(&quitSignals, &QuitSignals::received, &application, &QCoreApplication::quit);

    const auto delegate = AppDelegate::create([] { return new SettingsView; },
        [](std::function<void()> onClose) { return new WelcomeView(std::move(onClose)); });
    QObject::connect(&instance, &SingleInstance::activationRequested, delegate.get(), &AppDelegate::openSettingsWindow);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &instance, &SingleInstance::stopListening);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, delegate.get(), &AppDelegate::applicationWillTerminate);
    QMetaObject::invokeMethod(delegate.get(), &AppDelegate::applicationDidFinishLaunching, Qt::QueuedConnection);
    const int status = application.exec();
    // A setting changed just before the quit is still on its way to the file. It is written while
    // the claim is held, so that a copy started now cannot read the file as it was before.
    platform::UserDefaults::standard().flush();
    // The keys are free and the windows gone: a copy started from here on may run beside the rest
    // of the quit, where what this program owns on the clipboard goes to a clipboard manager within
    // a bound of its own, instead of Qt's longer wait as the application ends.
    instance.release();
    platform::X11ClipboardHandOver::run();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // Checked before Qt starts, which would otherwise abort with several lines of its own.
    if (const auto problem = platform::LinuxPlatform::desktopProblem())
        return refuseStart(*problem);
    platform::LinuxPlatform::prepareQt();
    const int status = run(argc, argv);
    // The application is gone (its clipboard handed to a clipboard manager), but a model load or a
    // transcription may still run on its own thread, inside whisper.cpp: ending here skips the
    // static destructors that would pull whisper.cpp's and the engine's state from under it.
    std::fflush(nullptr);
    std::_Exit(status);
}
