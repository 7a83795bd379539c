// One start of a program that keeps itself to one per session, as the real one does. It says
// "ready" and waits for a line on standard input, so that several starts can be let go at the same
// moment, then claims the session and reports on standard output, one line each: "running", or
// how it was refused ("handed over", "unanswered", "unreachable"), or why it cannot claim (then
// ends with status 1), and "activated" whenever a later start asks it to open its settings. With
// the argument "busy" its GUI thread does not answer until a second line arrives, like a program
// still starting or hard at work; with "quitting" it stops listening at once and keeps its claim
// until a second line arrives, like a program on its way out.
#include "Voxtide/shell/SingleInstance.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

void report(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const bool busy = application.arguments().contains(QStringLiteral("busy"));
    const bool quitting = application.arguments().contains(QStringLiteral("quitting"));
    report("ready");
    std::string line;
    std::getline(std::cin, line);
    SingleInstance instance;
    const auto claimed = instance.claim();
    if (!claimed) {
        report(qPrintable(claimed.error()));
        return 1;
    }
    switch (*claimed) {
    case SingleInstance::Claim::claimed:
        break;
    case SingleInstance::Claim::handedOver:
        report("handed over");
        return 0;
    case SingleInstance::Claim::unanswered:
        report("unanswered");
        return 0;
    case SingleInstance::Claim::unreachable:
        report("unreachable");
        return 0;
    }
    QObject::connect(&instance, &SingleInstance::activationRequested, [] { report("activated"); });
    report("running");
    if (quitting) {
        instance.stopListening();
        std::getline(std::cin, line);
        return 0;
    }
    if (busy)
        std::getline(std::cin, line);
    return application.exec();
}
