/*
 * Keeps one background thread that writes JSON snapshots to the settings file. write() replaces
 * the single pending snapshot and wakes the thread, run() takes that snapshot under the mutex and
 * saves it with the lock released, and flush() waits on idle_ until nothing is pending or being
 * written. Only the latest snapshot is kept, so quick successive writes merge into fewer saves.
 */
#include "Voxtide/platform/SettingsFileWriter.h"

#include "Voxtide/platform/Console.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <format>

namespace platform {

SettingsFileWriter::SettingsFileWriter(QString filePath)
    : filePath_(std::move(filePath))
    , thread_([this](std::stop_token stop) { run(std::move(stop)); })
{
}

// The thread, stopped and joined first, writes what is pending before it sees the stop.
SettingsFileWriter::~SettingsFileWriter() = default;

void SettingsFileWriter::write(QJsonObject values)
{
    {
        std::scoped_lock guard(mutex_);
        pending_ = std::move(values);
    }
    pendingChanged_.notify_one();
}

void SettingsFileWriter::flush()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !pending_ && !isWriting_; });
}

void SettingsFileWriter::run(std::stop_token stop)
{
    std::unique_lock lock(mutex_);
    while (pendingChanged_.wait(lock, stop, [this] { return pending_.has_value(); })) {
        const QJsonObject values = std::move(*pending_);
        pending_.reset();
        // isWriting_ keeps flush() waiting during the unlocked save, when pending_ is already
        // empty.
        isWriting_ = true;
        lock.unlock();
        if (!save(values))
            Console::printLine(std::format("Warning: Could not write the settings file {}.", filePath_.toStdString()));
        lock.lock();
        isWriting_ = false;
        idle_.notify_all();
    }
}

bool SettingsFileWriter::save(const QJsonObject& values) const
{
    QDir().mkpath(QFileInfo(filePath_).absolutePath());
    QSaveFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(values).toJson(QJsonDocument::Indented));
    // QSaveFile writes a temporary file and renames it over the target only on commit, so a failed
    // save leaves the old file whole.
    return file.commit();
}

} // namespace platform
