#pragma once

#include <QJsonObject>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {

// Writes the settings file on a thread of its own, so that a change never waits for the disk: each
// snapshot given replaces the one not yet written, and the file is replaced atomically.
//
// Threads: any thread.
class SettingsFileWriter {
public:
    explicit SettingsFileWriter(QString filePath);
    // Writes what is still pending before it returns.
    ~SettingsFileWriter();

    SettingsFileWriter(const SettingsFileWriter&) = delete;
    SettingsFileWriter& operator=(const SettingsFileWriter&) = delete;

    // Returns at once; the file follows.
    void write(QJsonObject values);
    // Returns once the last snapshot given is in the file (or its write failed).
    void flush();

private:
    void run(std::stop_token stop);
    bool save(const QJsonObject& values) const;

    const QString filePath_;
    std::mutex mutex_;
    std::condition_variable_any pendingChanged_;
    std::condition_variable idle_;
    std::optional<QJsonObject> pending_;
    bool isWriting_ = false;
    // Last: it runs against the members above.
    std::jthread thread_;
};

} // namespace platform
