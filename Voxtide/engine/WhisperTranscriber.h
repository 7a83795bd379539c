#pragma once

#include <QObject>
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Turns one dictation into text: starts the recorder, and at the stop runs the whole chain on a
// background thread: the energy gate, the model lookup, the transcription, the noise and
// hallucination filter and the text clean-up. Every stop ends in exactly one completion on the GUI
// thread, with the text to insert or none; with none, a user-facing text when the dictation found
// no usable speech model, which the user would otherwise never learn of.
//
// Threads: startRecording(), lastError() and stopRecordingAndTranscribe() on the GUI thread.
class WhisperTranscriber : public QObject {
    Q_OBJECT
public:
    // The text to insert or none, and, with none, the failure to show or none.
    using Completion = std::function<void(std::optional<std::string> text, std::optional<std::string> failure)>;

    // No model file resolved, or the resolved file could not be loaded.
    static constexpr auto noModelFailure = "No speech model";

    static constexpr std::size_t minimumSampleCount = 4000; // 250 ms; shorter recordings hold no voice
    static constexpr std::size_t windowLength = 1600;       // 100 ms
    static constexpr float windowThresholdRMS = 0.007f;     // at or above it a window is voiced
    static constexpr int voicedWindowsNeeded = 2;           // anywhere in the recording

    explicit WhisperTranscriber(QObject* parent = nullptr);

    // Starts capture; false with lastError() set when it could not start.
    bool startRecording();
    // The user-facing text of the last failed start.
    const std::optional<std::string>& lastError() const { return lastError_; }

    // Takes the recording and returns at once; completion runs later on the GUI thread.
    void stopRecordingAndTranscribe(Completion completion);

    // The stop's body for samples already taken: runs the chain on a background thread and hands
    // the result to completion on the GUI thread. Any thread.
    static void transcribe(std::vector<float> samples, Completion completion);

    // Whether at least two whole 100 ms windows are loud enough to hold voice.
    static bool hasVoiceActivity(std::span<const float> samples);

private:
    // The text, or the failure to show (none when nothing is to be said).
    using Result = std::expected<std::string, std::optional<std::string>>;

    static Result transcriptionResult(std::vector<float> samples);
    static void finish(Completion completion, Result result);

    std::optional<std::string> lastError_;
};
