// One dictation through the real parts, with no shell: speech played into the session's virtual
// microphone, recorded, transcribed by whisper.cpp with the scripted model, and pasted into a text
// field of another application on the session's X server.
#include "Voxtide/engine/TextInjector.h"
#include "Voxtide/engine/WhisperTranscriber.h"
#include "Voxtide/platform/linux/LinuxPlatform.h"
#include "tests/models/ModelTestEnvironment.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SessionTools.h"
#include "tests/support/Speech.h"
#include "tests/support/TextFieldProcess.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::Optional;
using testsupport::runEventLoopUntil;
namespace fs = std::filesystem;

TEST(DictationEndToEnd, SpokenWordsArriveInTheFocusedTextField)
{
    // An empty optional from install means success, and anything else ends the test here.
    ASSERT_EQ(platform::LinuxPlatform::install(), std::nullopt);
    modeltests::ModelTestEnvironment environment;
    fs::create_directories(environment.resources());
    fs::copy_file(fs::path(VOXTIDE_TEST_MODELS_DIR) / "scripted-small.bin", environment.resources() / "ggml-tiny.bin");

    testsupport::TextFieldProcess field;
    ASSERT_TRUE(field.start());
    // This stands for a clipboard the user already had, and the last check expects it unchanged
    // after the paste.
    const testsupport::TextFieldProcess::Formats clipboard {{QStringLiteral("text/plain"), QByteArray("the user's own")}};
    ASSERT_TRUE(field.setClipboard(clipboard));

    WhisperTranscriber transcriber;
    ASSERT_TRUE(transcriber.startRecording()) << transcriber.lastError().value_or("");
    const testsupport::Speech speech("Please write hello world for me.");
    const auto player = speech.startPlayingInto(testsupport::micSink());
    // Recording continues until the player process has ended, so the whole sentence is captured
    // before the stop.
    ASSERT_TRUE(runEventLoopUntil([&] { return player->state() == QProcess::NotRunning; }));

    // The outer optional records whether the callback has run, and the inner one holds the text it
    // passed, which may be empty. The error argument is ignored.
    std::optional<std::optional<std::string>> result;
    transcriber.stopRecordingAndTranscribe([&](std::optional<std::string> text, std::optional<std::string>) { result = std::move(text); });
    ASSERT_TRUE(runEventLoopUntil([&] { return result.has_value(); }));
    // The match is exact: the spoken sentence must come back as exactly this text.
    ASSERT_THAT(*result, Optional(std::string("Hello world.")));

    bool pasted = false;
    // The text inside both optionals is present here because the assertion above passed.
    TextInjector::shared().pasteText(**result, [&] { pasted = true; });
    ASSERT_TRUE(runEventLoopUntil([&] { return pasted; }));
    EXPECT_THAT(field.waitForText(QStringLiteral("Hello world.")), Optional(QStringLiteral("Hello world.")));
    EXPECT_THAT(field.clipboard(), Optional(clipboard));
}
