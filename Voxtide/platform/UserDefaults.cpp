/*
 * Keeps the settings in memory as a QJsonObject guarded by a mutex and mirrors each change to disk
 * through a SettingsFileWriter. The constructor reads the file once, and every read answers from
 * memory. set() and remove() update the object and hand the writer a full snapshot while still
 * locked, then emit changed() after unlocking. standard() builds one process-wide store at the XDG
 * path on first use, and replaceStandard() swaps it under a separate mutex.
 */
#include "Voxtide/platform/UserDefaults.h"

#include "Voxtide/platform/Console.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>
#include <format>

namespace platform {
namespace {

QString standardFilePath()
{
    // GenericConfigLocation is $XDG_CONFIG_HOME, else ~/.config.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath("Voxtide/settings.json");
}

std::unique_ptr<UserDefaults>& standardSlot()
{
    static std::unique_ptr<UserDefaults> store;
    return store;
}

std::mutex& standardMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

UserDefaults& UserDefaults::standard()
{
    std::scoped_lock guard(standardMutex());
    std::unique_ptr<UserDefaults>& store = standardSlot();
    // The first caller creates and loads the store, and the mutex keeps two threads from building
    // two stores.
    if (!store)
        store = std::make_unique<UserDefaults>(standardFilePath());
    return *store;
}

std::unique_ptr<UserDefaults> UserDefaults::replaceStandard(std::unique_ptr<UserDefaults> store)
{
    std::scoped_lock guard(standardMutex());
    return std::exchange(standardSlot(), std::move(store));
}

UserDefaults::UserDefaults(QString filePath)
    : filePath_(std::move(filePath))
    , writer_(filePath_)
{
    load();
}

UserDefaults::~UserDefaults() = default;

void UserDefaults::load()
{
    QFile file(filePath_);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        Console::printLine(std::format("Warning: Could not read the settings file {}.", filePath_.toStdString()));
        return;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    // A file that parses but holds an array or a scalar counts as unreadable too.
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        values_ = document.object();
        return;
    }
    // Keep the unreadable file for the user instead of overwriting it with the next change.
    const QString kept = filePath_ + ".unreadable";
    // The older copy is removed first because QFile::rename does not overwrite an existing file.
    QFile::remove(kept);
    QFile::rename(filePath_, kept);
    Console::printLine(std::format("Warning: The settings file could not be read and was kept as {}; defaults are used.",
        kept.toStdString()));
}

QJsonValue UserDefaults::object(const QString& key) const
{
    std::scoped_lock guard(mutex_);
    return values_.contains(key) ? values_.value(key) : QJsonValue(QJsonValue::Undefined);
}

std::optional<bool> UserDefaults::boolValue(const QString& key) const
{
    const QJsonValue value = object(key);
    // A stored text "true" is not a Boolean, so it answers none.
    return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
}

std::optional<QString> UserDefaults::string(const QString& key) const
{
    const QJsonValue value = object(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

void UserDefaults::set(const QString& key, const QJsonValue& value)
{
    {
        std::scoped_lock guard(mutex_);
        // Setting an unchanged value returns here, so nothing is written and no signal is emitted.
        if (values_.value(key) == value && values_.contains(key))
            return;
        values_.insert(key, value);
        // Handing the snapshot over inside the lock makes snapshots reach the writer in the order
        // the changes were made.
        writer_.write(values_);
    }
    // Emitting after the lock is released lets a directly connected slot read the store without
    // deadlocking on mutex_.
    emit changed(key);
}

void UserDefaults::flush()
{
    writer_.flush();
}

void UserDefaults::remove(const QString& key)
{
    {
        std::scoped_lock guard(mutex_);
        if (!values_.contains(key))
            return;
        values_.remove(key);
        writer_.write(values_);
    }
    emit changed(key);
}

} // namespace platform
