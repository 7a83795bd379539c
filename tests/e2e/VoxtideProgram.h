#pragma once

#include "tests/support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <signal.h>
#include <filesystem>
#include <optional>

namespace e2e {

namespace fs = std::filesystem;

// The real program, installed as a user would have it: a copy of the executable with its resources
// folder beside it (the cue sounds and the given model as the shipped "tiny"), its own settings and
// data folders. Several processes of the same installation can run (a second start).
class VoxtideInstallation {
public:
    VoxtideInstallation(const fs::path& tinyModel, const QJsonObject& settings)
    {
        const fs::path root = folder_.path().toStdString();
        fs::create_directories(root / "bin" / "resources");
        fs::copy_file(VOXTIDE_PROGRAM, root / "bin" / "voxtide");
        for (const char* cue : {"Pop.wav", "Tink.wav"})
            fs::copy_file(fs::path(VOXTIDE_PROGRAM).parent_path() / "resources" / cue, root / "bin" / "resources" / cue);
        fs::copy_file(tinyModel, root / "bin" / "resources" / "ggml-tiny.bin");
        fs::create_directories(root / "config" / "Voxtide");
        QFile file(QString::fromStdString((root / "config" / "Voxtide" / "settings.json").string()));
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(settings).toJson());
    }

    QString program() const { return folder_.filePath("bin/voxtide"); }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", folder_.filePath("config"));
        environment.insert("XDG_DATA_HOME", folder_.filePath("data"));
        return environment;
    }

private:
    QTemporaryDir folder_;
};

// One run of the installed program, its console lines collected as they come.
class VoxtideProcess {
public:
    static constexpr std::chrono::seconds lineLimit {60};

    explicit VoxtideProcess(const VoxtideInstallation& installation)
    {
        process_.setProcessEnvironment(installation.environment());
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.setReadChannel(QProcess::StandardOutput);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
            while (process_.canReadLine())
                lines_ << QString::fromUtf8(process_.readLine()).trimmed();
        });
        QObject::connect(&process_, &QProcess::readyReadStandardError, [this] { errors_ += process_.readAllStandardError(); });
        process_.start(installation.program(), {});
    }
    ~VoxtideProcess()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    VoxtideProcess(const VoxtideProcess&) = delete;
    VoxtideProcess& operator=(const VoxtideProcess&) = delete;

    bool waitForLineStartingWith(const QString& start, std::chrono::milliseconds limit = lineLimit)
    {
        return testsupport::runEventLoopUntil([&] {
            for (const QString& line : lines_)
                if (line.startsWith(start))
                    return true;
            return false;
        }, limit);
    }
    // Preloaded and listening for keys.
    bool waitUntilReady() { return waitForLineStartingWith(QStringLiteral("WhisperContext: Model loaded")); }

    void signal(int number) const { ::kill(static_cast<pid_t>(processId()), number); }
    // Waits for the end; true when the program ended by itself with status 0.
    bool waitForCleanExit(std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        return testsupport::runEventLoopUntil([&] { return process_.state() == QProcess::NotRunning; }, limit)
            && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    bool isRunning() const { return process_.state() != QProcess::NotRunning; }
    qint64 processId() const { return process_.processId(); }

    // Resident memory in KiB, 0 when the process is gone.
    long residentKiB() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(processId()));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong();
        return 0;
    }

    const QStringList& lines() const { return lines_; }
    const QByteArray& errors() const { return errors_; }

private:
    QProcess process_;
    QStringList lines_;
    QByteArray errors_;
};

} // namespace e2e
