#include "Voxtide/shell/AppDelegate.h"

#include "Voxtide/engine/WhisperContext.h"
#include "Voxtide/models/ModelManager.h"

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
    if (const auto modelFile = ModelManager::shared().currentModelPaths().first)
        WhisperContext::shared().preloadAndLock(*modelFile);
}
