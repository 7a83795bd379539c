#pragma once

#include <QObject>
#include <QThread>
#include <QUrl>
#include <filesystem>
#include <memory>

class DownloadDelegate;
class DownloadTask;

// The session of one transfer: a thread of its own on which its task runs and its delegate is
// called, one call after the other. Invalidating it ends the thread once the task has wound up;
// the session then deletes itself.
class DownloadSession : public QObject {
    Q_OBJECT
public:
    DownloadSession(std::unique_ptr<DownloadDelegate> delegate, QObject* parent);
    // Ends the thread and waits for it (normally it has ended already).
    ~DownloadSession() override;

    // The session's task (one per session); it lives on the session's thread.
    DownloadTask* downloadTask(quint64 taskIdentifier, const QUrl& url, const std::filesystem::path& temporaryFolder);

    void finishTasksAndInvalidate();
    void invalidateAndCancel();

private:
    void invalidate();

    std::unique_ptr<DownloadDelegate> delegate;
    QThread thread;
    DownloadTask* task = nullptr; // deleted on its own thread when that ends
};
