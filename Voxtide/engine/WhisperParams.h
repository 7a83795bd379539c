#pragma once

#include <memory>
#include <mutex>

struct whisper_full_params;

// The process-wide transcription parameter set: whisper.cpp's defaults for greedy sampling with the
// language set to automatic detection. Every loaded model refers to this one object, so a write
// here applies to the next run of any model. Writes and the copy a run takes are serialised, so a
// run never sees a half-written set.
class WhisperParams {
public:
    static WhisperParams& shared();

    void setNoContext(bool value);
    void setSingleSegment(bool value);
    void setSuppressNonSpeechTokens(bool value);
    void setSuppressBlank(bool value);
    void setTemperature(float value);
    void setTemperatureInc(float value);
    void setNoSpeechThold(float value);

    // The whole set as a run starts with it.
    void copyTo(whisper_full_params& target) const;

    ~WhisperParams();

private:
    WhisperParams();

    template <class Write>
    void write(Write&& apply);

    mutable std::mutex mutex_;
    std::unique_ptr<whisper_full_params> params_;
};
