#pragma once

#include <QObject>
#include <QString>

// The program's in-process notifications: a poster names what happened, and every observer
// connected to posted() hears it and picks the names it cares about. Posting reaches observers
// at once, on the posting thread (connections to objects of another thread are queued by Qt).
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    // Posted by the settings view after it stores a new trigger key.
    static constexpr auto triggerSettingsDidChange = "triggerSettingsDidChange";

    // The process's centre, made on first use and kept until the process ends.
    static NotificationCenter& defaultCenter();

    void post(const QString& name);

signals:
    void posted(const QString& name);
};
