#pragma once

#include "Voxtide/platform/SettingsFileWriter.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {

// The user's settings: one JSON file under $XDG_CONFIG_HOME (else ~/.config) that keeps each value's
// type, so a stored Boolean false and the text "false" stay different. A change is in the store at
// once and in the file a moment later: a thread of the store's own replaces the file atomically,
// so no caller waits for the disk. Safe from any thread; changed() is emitted on the writing thread
// (connections to objects of the GUI thread are queued there by Qt).
class UserDefaults : public QObject {
    Q_OBJECT
public:
    // The process's store. Tests install a private one with replaceStandard().
    static UserDefaults& standard();
    static std::unique_ptr<UserDefaults> replaceStandard(std::unique_ptr<UserDefaults> store);

    // The store kept in filePath (read now if the file exists).
    explicit UserDefaults(QString filePath);
    // Writes the last change to the file before it returns.
    ~UserDefaults() override;

    // The stored value, undefined when the key is missing.
    QJsonValue object(const QString& key) const;
    // The stored Boolean; none when missing or of another type.
    std::optional<bool> boolValue(const QString& key) const;
    // The stored text; none when missing or of another type.
    std::optional<QString> string(const QString& key) const;

    void set(const QString& key, const QJsonValue& value);
    void remove(const QString& key);
    // Returns once every change made so far is in the file: at quit, and before the file is read.
    void flush();

    QString filePath() const { return filePath_; }

signals:
    void changed(const QString& key);

private:
    void load();

    const QString filePath_;
    mutable std::mutex mutex_;
    QJsonObject values_;
    SettingsFileWriter writer_;
};

} // namespace platform
