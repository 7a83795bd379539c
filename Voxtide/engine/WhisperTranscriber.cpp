#include "Voxtide/engine/WhisperTranscriber.h"

#include "Voxtide/engine/AudioRecorder.h"
#include "Voxtide/engine/NoiseFilter.h"
#include "Voxtide/engine/TextSanitizer.h"
#include "Voxtide/engine/WhisperContext.h"
#include "Voxtide/models/ModelManager.h"
#include "Voxtide/platform/Console.h"
#include "Voxtide/platform/MainQueue.h"
#include "Voxtide/platform/UserDefaults.h"

#include <cmath>
#include <pthread.h>
#include <thread>

using platform::Console;

namespace {
const QString filterSettingKey = QStringLiteral("filterNoiseAndHallucinations");
}

WhisperTranscriber::WhisperTranscriber(QObject* parent)
    : QObject(parent)
{
}

bool WhisperTranscriber::startRecording()
{
    lastError_.reset();
    AudioRecorder& recorder = AudioRecorder::shared();
    const bool started = recorder.startRecording();
    if (!started)
        lastError_ = recorder.lastError().value_or("Microphone recording failed to start.");
    return started;
}

void WhisperTranscriber::stopRecordingAndTranscribe(Completion completion)
{
    std::vector<float> samples = AudioRecorder::shared().stopRecording();
    if (samples.empty()) {
        finish(std::move(completion), std::unexpected(std::nullopt));
        return;
    }
    transcribe(std::move(samples), std::move(completion));
}

void WhisperTranscriber::transcribe(std::vector<float> samples, Completion completion)
{
    // A thread of its own: the transcription blocks it until whisper.cpp's worker is done, and no
    // pool that the worker might need is held meanwhile.
    std::thread([samples = std::move(samples), completion = std::move(completion)]() mutable {
        // Named, so that a process listing tells a transcription still going from the other threads.
        pthread_setname_np(pthread_self(), "Transcription");
        finish(std::move(completion), transcriptionResult(std::move(samples)));
    }).detach();
}

WhisperTranscriber::Result WhisperTranscriber::transcriptionResult(std::vector<float> samples)
{
    constexpr std::unexpected<std::nullopt_t> nothing(std::nullopt);
    // Only a stored Boolean false turns the filter off.
    const bool isFilterOn = platform::UserDefaults::standard().boolValue(filterSettingKey) != false;
    if (isFilterOn && !hasVoiceActivity(samples)) {
        Console::printLine("No voice activity detected in audio frames, suppressing transcription.");
        return nothing;
    }

    const std::optional<std::filesystem::path> modelURL = ModelManager::shared().currentModelPaths().first;
    if (!modelURL) {
        Console::printLine("FATAL ERROR: Could not get any Whisper model URL.");
        return std::unexpected(noModelFailure);
    }

    std::expected<std::string, TranscriptionError> text = WhisperContext::shared().transcribe(std::move(samples), *modelURL);
    if (!text) {
        Console::printLine("Error during transcription: " + text.error().description);
        // A model file that does not load leaves every dictation without text until it is replaced.
        if (text.error().domain == WhisperContext::loadErrorDomain)
            return std::unexpected(noModelFailure);
        return nothing;
    }
    if (text->empty())
        return nothing;

    std::string kept = std::move(*text);
    if (isFilterOn) {
        std::optional<std::string> filtered = filterNoiseAndHallucinations(kept);
        if (!filtered)
            return nothing;
        kept = std::move(*filtered);
    }

    // Terminal mode is decided now, for the application in front when the text is ready.
    std::string sanitized = TextSanitizer::sanitize(kept, TextSanitizer::isTerminalActive());
    if (sanitized.empty())
        return nothing;
    return sanitized;
}

bool WhisperTranscriber::hasVoiceActivity(std::span<const float> samples)
{
    if (samples.size() < minimumSampleCount)
        return false;
    int voicedWindows = 0;
    for (std::size_t start = 0; start + windowLength <= samples.size(); start += windowLength) {
        float sumOfSquares = 0.0f;
        for (const float sample : samples.subspan(start, windowLength))
            sumOfSquares += sample * sample;
        if (std::sqrt(sumOfSquares / static_cast<float>(windowLength)) >= windowThresholdRMS
            && ++voicedWindows == voicedWindowsNeeded)
            return true;
    }
    return false;
}

void WhisperTranscriber::finish(Completion completion, Result result)
{
    // Always queued, also when the answer is known at once on the GUI thread; dropped when the
    // program is quitting.
    platform::MainQueue::post([completion = std::move(completion), result = std::move(result)] {
        if (result)
            completion(*result, std::nullopt);
        else
            completion(std::nullopt, result.error());
    });
}
