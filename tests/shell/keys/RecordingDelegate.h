#pragma once

#include "Voxtide/shell/keys/HotKeyManager.h"
#include "Voxtide/shell/keys/HotKeyManagerDelegate.h"

#include <string>
#include <vector>

// Stands in for the dictation controller: records each call and keeps the manager's recording
// mirror as the controller does (true at a start, false at a stop).
class RecordingDelegate : public HotKeyManagerDelegate {
public:
    void startRecording() override
    {
        calls.push_back("start");
        if (manager != nullptr)
            manager->isRecording = true;
    }
    void stopRecording() override
    {
        calls.push_back("stop");
        if (manager != nullptr)
            manager->isRecording = false;
    }
    void openSettingsWindow() override { calls.push_back("openSettings"); }

    std::vector<std::string> calls;
    HotKeyManager* manager = nullptr;
};
