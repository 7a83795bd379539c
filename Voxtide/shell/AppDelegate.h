#pragma once

#include <QObject>

// The application's frame: start-up and quit, for the life of the process.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr);

    void applicationDidFinishLaunching();

private:
    static void preloadSelectedModel();
};
