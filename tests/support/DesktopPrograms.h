#pragma once

#include "Voxtide/platform/FrontApplication.h"
#include "Voxtide/platform/PlatformService.h"
#include "tests/support/EventLoop.h"
#include "tests/support/WindowManagerCheck.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// Real programs of the distribution in the test's session: a window manager, which
// gives the desktop an active window, and the programs a user dictates into. Every program ends
// with this object.
class DesktopPrograms {
public:
    static constexpr std::chrono::seconds startLimit {30};

    DesktopPrograms() = default;
    ~DesktopPrograms()
    {
        for (auto& process : processes_) {
            process->kill();
            process->waitForFinished();
        }
    }
    DesktopPrograms(const DesktopPrograms&) = delete;
    DesktopPrograms& operator=(const DesktopPrograms&) = delete;

    // Starts a window manager (openbox unless told) and waits until it handles requests, so that it
    // manages the programs started after it.
    bool startWindowManager(const QString& program = QStringLiteral("openbox"),
        const QStringList& arguments = {QStringLiteral("--sm-disable")})
    {
        start(program, arguments);
        WindowManagerCheck windowManager;
        return windowManager.isOpen() && runEventLoopUntil([&] { return windowManager.isAnswering(); }, startLimit);
    }

    // Starts program in a UTF-8 locale; its standard output is kept for output().
    QProcess& start(const QString& program, const QStringList& arguments)
    {
        auto& process = processes_.emplace_back(std::make_unique<QProcess>());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program, arguments);
        return *process;
    }

    // Waits until the active window belongs to the application known by identifier.
    static bool waitForFront(const std::string& identifier)
    {
        auto& front = platform::Service<platform::FrontApplication>::get();
        return runEventLoopUntil([&] { return front.bundleIdentifier() == identifier; }, startLimit);
    }

private:
    std::vector<std::unique_ptr<QProcess>> processes_;
};

} // namespace testsupport
