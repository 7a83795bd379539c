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
#include <algorithm>
#include <chrono>
#include <csignal>
#include <signal.h>
#include <unistd.h>
#include <filesystem>
#include <optional>

namespace e2e {

namespace fs = std::filesystem;

// The real program, installed as a user would have it: a copy of the executable with its resources
// folder beside it (the cue sounds and the given model as the shipped "tiny", or none), its own
// settings, data and cache folders. Several processes of the same installation can run (a second
// start). Given a home folder, it is installed there, as its account would build it, and keeps its
// settings, data and cache in that home's usual folders.
class VoxtideInstallation {
public:
    VoxtideInstallation(const std::optional<fs::path>& tinyModel, const QJsonObject& settings,
        const std::optional<fs::path>& home = std::nullopt)
        : root_(home ? *home / "voxtide" : fs::path(folder_.path().toStdString()))
        , ownFolders_(!home)
        , settingsFile_((home ? *home / ".config" : root_ / "config") / "Voxtide" / "settings.json")
    {
        fs::create_directories(root_ / "bin" / "resources");
        fs::copy_file(VOXTIDE_PROGRAM, root_ / "bin" / "voxtide");
        for (const char* cue : {"Pop.wav", "Tink.wav"})
            fs::copy_file(fs::path(VOXTIDE_PROGRAM).parent_path() / "resources" / cue, root_ / "bin" / "resources" / cue);
        if (tinyModel)
            fs::copy_file(*tinyModel, root_ / "bin" / "resources" / "ggml-tiny.bin");
        fs::create_directories(settingsFile_.parent_path());
        QFile file(QString::fromStdString(settingsFile_.string()));
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(settings).toJson());
    }

    QString program() const { return QString::fromStdString((root_ / "bin" / "voxtide").string()); }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (ownFolders_) {
            environment.insert("XDG_CONFIG_HOME", folder_.filePath("config"));
            environment.insert("XDG_DATA_HOME", folder_.filePath("data"));
            environment.insert("XDG_CACHE_HOME", folder_.filePath("cache"));
        }
        return environment;
    }
    // The settings as the program last stored them.
    QJsonObject settings() const
    {
        QFile file(QString::fromStdString(settingsFile_.string()));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

private:
    QTemporaryDir folder_;
    fs::path root_;
    bool ownFolders_;
    fs::path settingsFile_;
};

// One run of the installed program, its console lines collected as they come.
class VoxtideProcess {
public:
    static constexpr std::chrono::seconds lineLimit {60};

    // launcher (a program and its first arguments) starts the program, as scripts/run's entry does.
    explicit VoxtideProcess(const VoxtideInstallation& installation, const QStringList& launcher = {})
    {
        process_.setProcessEnvironment(installation.environment());
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.setReadChannel(QProcess::StandardOutput);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
            while (process_.canReadLine())
                lines_ << QString::fromUtf8(process_.readLine()).trimmed();
        });
        QObject::connect(&process_, &QProcess::readyReadStandardError, [this] { errors_ += process_.readAllStandardError(); });
        const QStringList command = launcher + QStringList {installation.program()};
        process_.start(command.first(), command.mid(1));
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
    // Whether the program lives now, asked of the system rather than of what QProcess has heard:
    // it has a folder in /proc and has not ended (a zombie).
    bool isAlive() const
    {
        const QString folder = procFolder();
        return !folder.isEmpty() && !statusField(folder, "State:").startsWith('Z');
    }
    qint64 processId() const { return process_.processId(); }

    // Resident memory in KiB, 0 when the process is gone.
    long residentKiB() const { return statusField(procFolder(), "VmRSS:").split(' ').value(0).toLong(); }

    // How many of the program's threads have the name (as the system keeps it: 15 characters at most).
    int threadsNamed(const QString& name) const
    {
        return static_cast<int>(std::ranges::count(threadFolders(), name, [](const QString& folder) { return statusField(folder, "Name:"); }));
    }
    // Whether every thread of the program has come to a stop (SIGSTOP); false when it is gone.
    bool isStopped() const
    {
        const QStringList threads = threadFolders();
        return !threads.isEmpty()
            && std::ranges::all_of(threads, [](const QString& folder) { return statusField(folder, "State:").startsWith('T'); });
    }

    const QStringList& lines() const { return lines_; }
    const QByteArray& errors() const { return errors_; }

    // The program's folder in /proc, empty when it is gone. The session's PID namespace may see the
    // outer /proc (where mounting its own is not allowed), so it is the entry in this process's
    // namespace whose innermost PID is the program's.
    QString procFolder() const
    {
        const fs::path ownNamespace = pidNamespace("/proc/self");
        const QString pid = QString::number(processId());
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString folder = QStringLiteral("/proc/") + entry;
            const QStringList ids = statusField(folder, "NSpid:").split('\t', Qt::SkipEmptyParts);
            if (pidNamespace(folder.toStdString()) == ownNamespace && !ids.isEmpty() && ids.last() == pid)
                return folder;
        }
        return {};
    }

    // User and system time in clock ticks, from the stat file of a process's or a thread's folder in
    // /proc (fields 14 and 15; the name in parentheses before them may hold spaces).
    static long processorTicks(const QString& folder)
    {
        QFile stat(folder + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return fields.value(11).toLong() + fields.value(12).toLong();
    }
    // One field of the status file of a folder in /proc, without its name; empty when it is missing.
    static QString statusField(const QString& folder, const QByteArray& name)
    {
        QFile status(folder + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(name))
                return QString::fromLatin1(line.mid(name.size())).trimmed();
        return {};
    }

private:
    // The folders in /proc of the program's threads, none when it is gone.
    QStringList threadFolders() const
    {
        const QString tasks = procFolder() + QStringLiteral("/task/");
        QStringList folders;
        for (const QString& thread : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            folders << tasks + thread;
        return folders;
    }
    // The link naming a process's PID namespace ("pid:[inode]"), empty when it cannot be read.
    static fs::path pidNamespace(const fs::path& folder)
    {
        std::error_code error;
        return fs::read_symlink(folder / "ns" / "pid", error);
    }

    QProcess process_;
    QStringList lines_;
    QByteArray errors_;
};

} // namespace e2e
