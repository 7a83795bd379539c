#include "Voxtide/engine/TextSanitizer.h"
#include "Voxtide/platform/UserDefaults.h"
#include "Voxtide/platform/fake/FakeFrontApplication.h"
#include "Voxtide/platform/fake/FakePlatform.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

using platform::UserDefaults;

namespace {

struct SanitizeCase {
    const char* input;
    const char* expected;
};

void expectSanitized(bool isTerminalMode, std::initializer_list<SanitizeCase> cases)
{
    for (const SanitizeCase& c : cases)
        EXPECT_EQ(TextSanitizer::sanitize(c.input, isTerminalMode), c.expected) << "input: \"" << c.input << "\"";
}

} // namespace

TEST(TextSanitizer, RemovesNoiseInBothModes)
{
    for (const bool isTerminalMode : {false, true}) {
        SCOPED_TRACE(isTerminalMode ? "terminal mode" : "plain mode");
        expectSanitized(isTerminalMode, {
            {"[BLANK_AUDIO]", ""},
            {"(speaking French)", ""},
            {"  \u266A \U0001F3B6 [Music] (wind noise) *cough*\n", ""},
        });
    }
    expectSanitized(true, {{"(speaking French) ls", "ls "}, {"\u266A ls [blank_audio]", "ls "}, {"*coughs*", "*coughs* "}});
    expectSanitized(false, {{"(Speaking French) Bonjour", "Bonjour"}, {"[sound of rain]\tHello\n", "Hello"},
        {"*coughs*", "*coughs*"}});
}

TEST(TextSanitizer, PlainModeKeepsClosingMarksAndAddsNoSpace)
{
    expectSanitized(false, {
        {"git status.", "git status."},
        {"List files?", "List files?"},
        {"Stop!", "Stop!"},
        {"  Wait...  ", "Wait..."},
        {".", "."},
    });
}

TEST(TextSanitizer, TerminalModeDropsTheClosingMarkOfOneShortSentence)
{
    expectSanitized(true, {
        {"List?", "List "},
        {"what is in this folder right now?", "what is in this folder right now? "},
        {"what is in this folder now?", "what is in this folder now? "},
        {"what is in this folder?", "what is in this folder "},
        {"Stop!", "Stop "},
        {"Deploy the build to the staging server right now please!", "Deploy the build to the staging server right now please "},
        {"git status.", "git status "},
        {"Run the tests. Then commit.", "Run the tests. Then commit. "},
        {"Really? Yes!", "Really? Yes! "},
        {"Wait...", "Wait... "},
        {".", ""},
        {"echo hi..", "echo hi. "},
        {"really!?", "really! "},
        {"ls", "ls "},
        // The mark goes, then spaces and tabs, but not a line break.
        {"ls -la \t.", "ls -la "},
        {"ls\n.", "ls\n "},
        {"first\nsecond.", "first\nsecond "},
        {"first\n\nsecond.", "first\n\nsecond. "},
        {"Set it to 3.5.", "Set it to 3.5 "},
        {"Ask Dr. Smith.", "Ask Dr. Smith. "},
    });
}

TEST(TextSanitizer, FindsSentenceBreaksBeforeTheClosingMarks)
{
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"One. Two.", true},
        {"One.Two.", false},
        {"Hi!  there", true},
        {"Why? Because", true},
        {"Version 3.5 is out.", false},
        {"Mr. Smith", true},
        {"line\nbreak", false},
        {"line\n\nbreak", true},
        {"line\n break", true},
        {"Really?! ", false},
        {"Stop. . . ", false},
        {"Stop...   ", false},
        {"", false},
        // White space is Unicode white space: a no-break space and an em space count.
        {"One.\u00A0Two", true},
        {"One!\u2003Two", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextSanitizer::hasInternalSentenceBreaks(c.text), c.expected) << "text: \"" << c.text << "\"";
}

namespace {

struct TerminalActiveTest : testing::Test {
    void SetUp() override
    {
        frontApplication = &platform::FakePlatform::install().frontApplication();
        ASSERT_TRUE(folder.isValid());
        previousStore = UserDefaults::replaceStandard(std::make_unique<UserDefaults>(folder.filePath("settings.json")));
    }
    void TearDown() override { UserDefaults::replaceStandard(std::move(previousStore)); }

    QTemporaryDir folder;
    std::unique_ptr<UserDefaults> previousStore;
    platform::FakeFrontApplication* frontApplication = nullptr;
};

} // namespace

TEST_F(TerminalActiveTest, FollowsTheSettingAndTheFrontApplication)
{
    const struct {
        QJsonValue cliMode; // undefined: not stored
        std::optional<std::string> front;
        bool expected;
    } cases[] = {
        {QJsonValue::Undefined, std::nullopt, false},
        {QJsonValue::Undefined, "com.apple.Terminal", true},
        {false, "com.apple.Terminal", true},
        {true, "org.mozilla.firefox", true},
        {true, std::nullopt, true},
        {false, "org.mozilla.firefox", false},
        {"true", "org.mozilla.firefox", false},
        {1, "org.mozilla.firefox", false},
        {QJsonValue::Undefined, "com.apple.terminal", false},
        {QJsonValue::Undefined, "", false},
    };
    for (const auto& c : cases) {
        if (c.cliMode.isUndefined())
            UserDefaults::standard().remove("cliMode");
        else
            UserDefaults::standard().set("cliMode", c.cliMode);
        frontApplication->setBundleIdentifier(c.front);
        EXPECT_EQ(TextSanitizer::isTerminalActive(), c.expected)
            << "cliMode " << c.cliMode.toVariant().toString().toStdString() << ", front " << c.front.value_or("none");
    }
}

TEST_F(TerminalActiveTest, KnowsTheTerminalsOnBothDesktops)
{
    const char* terminals[] = {"com.apple.Terminal", "com.googlecode.iterm2", "com.mitchellh.ghostty",
        "net.kovidgoyal.kitty", "org.alacritty", "dev.warp.Warp-Stable", "co.zeit.hyper", "org.gnome.Terminal",
        "Gnome-terminal", "konsole", "XTerm", "org.xfce.Terminal", "Xfce4-terminal", "com.gexperts.Tilix", "Tilix",
        "Terminator", "org.wezfurlong.wezterm", "foot", "Alacritty", "kitty", "ghostty"};
    for (const char* identifier : terminals) {
        frontApplication->setBundleIdentifier(identifier);
        EXPECT_TRUE(TextSanitizer::isTerminalActive()) << identifier;
    }
    for (const char* identifier : {"org.gnome.Nautilus", "firefox", "Code", "org.kde.kate"}) {
        frontApplication->setBundleIdentifier(identifier);
        EXPECT_FALSE(TextSanitizer::isTerminalActive()) << identifier;
    }
}
