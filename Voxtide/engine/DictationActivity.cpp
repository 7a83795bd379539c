/*
 * Keeps one GUI-thread record of dictation state: shared() builds it once and hands it to the GUI
 * thread, and each setter stores a value and emits its signal only when the value changes, so
 * observers never see a repeated value.
 */
#include "Voxtide/engine/DictationActivity.h"

#include "Voxtide/platform/MainQueue.h"

#include <QTimeZone>

DictationActivity& DictationActivity::shared()
{
    static DictationActivity* const instance = [] {
        auto* activity = new DictationActivity();
        // Whichever thread asks first, the record and its signals belong to the GUI thread.
        platform::MainQueue::adopt(*activity);
        return activity;
    }();
    return *instance;
}

QDateTime DictationActivity::distantPast()
{
    // A fixed, valid UTC date, so lastInsertedAt never starts as a null QDateTime.
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::UTC);
}

DictationActivity::DictationActivity()
    : lastInsertedAt_(distantPast())
{
}

void DictationActivity::setIsRecording(bool isRecording)
{
    if (isRecording_ == isRecording)
        return;
    isRecording_ = isRecording;
    emit isRecordingChanged(isRecording_);
}

void DictationActivity::setLastInsertedAt(const QDateTime& lastInsertedAt)
{
    if (lastInsertedAt_ == lastInsertedAt)
        return;
    lastInsertedAt_ = lastInsertedAt;
    emit lastInsertedAtChanged(lastInsertedAt_);
}
