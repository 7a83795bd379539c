/*
 * Runs one transfer on a thread of its own. The session deletes itself once that thread has
 * finished. Invalidating queues the thread's quit behind the task's pending work, so a cancel
 * queued first is still carried out.
 */
#include "Voxtide/models/DownloadSession.h"

#include "Voxtide/models/DownloadDelegate.h"
#include "Voxtide/models/DownloadTask.h"

DownloadSession::DownloadSession(std::unique_ptr<DownloadDelegate> sessionDelegate, QObject* parent)
    : QObject(parent)
    , delegate(std::move(sessionDelegate))
{
    thread.setObjectName("DownloadSession");
    // The session is deleted on its own thread's event loop once the worker thread has ended.
    connect(&thread, &QThread::finished, this, &QObject::deleteLater);
    thread.start();
}

DownloadSession::~DownloadSession()
{
    // This returns at once when the thread has already ended, the usual case.
    thread.quit();
    thread.wait();
}

DownloadTask* DownloadSession::downloadTask(quint64 taskIdentifier, const QUrl& url, const std::filesystem::path& temporaryFolder)
{
    // The task calls the delegate, which this session owns and outlives.
    task = new DownloadTask(taskIdentifier, url, temporaryFolder, *delegate);
    task->moveToThread(&thread);
    // The task is freed on its thread's end, after its last report.
    connect(&thread, &QThread::finished, task, &QObject::deleteLater);
    return task;
}

void DownloadSession::finishTasksAndInvalidate()
{
    invalidate();
}

void DownloadSession::invalidateAndCancel()
{
    // The cancel is queued before the quit, so the abort and its cancel report run first.
    if (task != nullptr)
        task->cancel();
    invalidate();
}

void DownloadSession::invalidate()
{
    // Queued behind whatever the task still has to do, so a cancel is carried out before the end.
    if (task != nullptr)
        QMetaObject::invokeMethod(task, [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
    else
        thread.quit();
}
