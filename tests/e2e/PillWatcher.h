#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <thread>

// Watches the program's heads-up pill from outside, as a screen reader would: a thread of its own
// reads the program's accessible tree on the session's accessibility bus every few milliseconds and
// keeps each new name the pill shows ("Finish dictation", "Transcribing…", "Inserted", ...).
class PillWatcher {
public:
    static constexpr std::chrono::milliseconds pollInterval {5};

    explicit PillWatcher(QString applicationName);
    ~PillWatcher();
    PillWatcher(const PillWatcher&) = delete;
    PillWatcher& operator=(const PillWatcher&) = delete;

    // The names in the order they appeared, each change once.
    QStringList names() const;

private:
    void run();

    QString applicationName_;
    std::atomic<bool> stopping_ = false;
    mutable std::mutex mutex_;
    QStringList names_;
    std::thread thread_;
};
