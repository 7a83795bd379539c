#pragma once

#include <QDateTime>
#include <QObject>

// Whether a dictation is running and when text was last inserted: written by the dictation
// controller, watched by the welcome flow.
//
// Threads: shared() from any thread (the instance lives on the GUI thread); the fields are written
// on the GUI thread only, and each change is signalled there.
class DictationActivity final : public QObject {
    Q_OBJECT
public:
    // The process's instance, made on first use; never destroyed.
    static DictationActivity& shared();

    // The start of the first day of year 1 (UTC): earlier than any insertion.
    static QDateTime distantPast();

    bool isRecording() const { return isRecording_; }
    QDateTime lastInsertedAt() const { return lastInsertedAt_; }

    void setIsRecording(bool isRecording);
    void setLastInsertedAt(const QDateTime& lastInsertedAt);

signals:
    void isRecordingChanged(bool isRecording);
    void lastInsertedAtChanged(const QDateTime& lastInsertedAt);

private:
    DictationActivity();

    bool isRecording_ = false;
    QDateTime lastInsertedAt_;
};
