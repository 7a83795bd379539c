#pragma once

// What the trigger keys ask of the application. Every call comes on the GUI thread.
class HotKeyManagerDelegate {
public:
    virtual ~HotKeyManagerDelegate() = default;

    virtual void startRecording() = 0;
    virtual void stopRecording() = 0;
    virtual void openSettingsWindow() = 0;
};
