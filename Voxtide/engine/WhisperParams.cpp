/*
 * Keeps one heap-allocated whisper_full_params for the whole process, started from whisper.cpp's
 * greedy-sampling defaults with the language set to automatic detection. Each setter edits the
 * struct in place through write, which holds the mutex, and copyTo takes the same mutex to copy
 * the whole struct, so a run starts from a set no setter is halfway through.
 */
#include "Voxtide/engine/WhisperParams.h"

#include <whisper.h>

namespace {
// whisper.cpp keeps the pointer, so the language text must outlive every run.
constexpr const char* automaticLanguage = "auto";
} // namespace

WhisperParams& WhisperParams::shared()
{
    // Never destroyed: a run on another thread may still copy it while the process ends.
    static auto* const instance = new WhisperParams();
    return *instance;
}

WhisperParams::WhisperParams()
    : params_(std::make_unique<whisper_full_params>(whisper_full_default_params(WHISPER_SAMPLING_GREEDY)))
{
    // A string literal has static storage, so this pointer stays valid in the struct and in every
    // copy taken from it.
    params_->language = automaticLanguage;
}

WhisperParams::~WhisperParams() = default;

template <class Write>
void WhisperParams::write(Write&& apply)
{
    std::scoped_lock guard(mutex_);
    apply(*params_);
}

void WhisperParams::setNoContext(bool value) { write([&](whisper_full_params& p) { p.no_context = value; }); }
void WhisperParams::setSingleSegment(bool value) { write([&](whisper_full_params& p) { p.single_segment = value; }); }
void WhisperParams::setSuppressNonSpeechTokens(bool value) { write([&](whisper_full_params& p) { p.suppress_nst = value; }); }
void WhisperParams::setSuppressBlank(bool value) { write([&](whisper_full_params& p) { p.suppress_blank = value; }); }
void WhisperParams::setTemperature(float value) { write([&](whisper_full_params& p) { p.temperature = value; }); }
void WhisperParams::setTemperatureInc(float value) { write([&](whisper_full_params& p) { p.temperature_inc = value; }); }
void WhisperParams::setNoSpeechThold(float value) { write([&](whisper_full_params& p) { p.no_speech_thold = value; }); }

void WhisperParams::copyTo(whisper_full_params& target) const
{
    std::scoped_lock guard(mutex_);
    // A plain struct copy: target's language points at the same literal.
    target = *params_;
}
