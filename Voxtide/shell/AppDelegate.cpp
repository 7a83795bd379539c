#include "Voxtide/shell/AppDelegate.h"

#include "Voxtide/engine/WhisperContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <thread>

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent)
{
}

void AppDelegate::applicationDidFinishLaunching()
{
    // Loading the model can take seconds: it happens off the GUI thread, and nothing waits for it.
    std::thread(&AppDelegate::preloadSelectedModel).detach();
}

void AppDelegate::preloadSelectedModel()
{
    // Until model selection exists, the model shipped beside the program is the one to preload.
    const QFileInfo shipped(QDir(QCoreApplication::applicationDirPath()).filePath("resources/ggml-tiny.bin"));
    if (shipped.isFile())
        WhisperContext::shared().preloadAndLock(shipped.filePath().toStdString());
}
