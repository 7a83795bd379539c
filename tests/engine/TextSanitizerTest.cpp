/*
 * Checks TextSanitizer's three static entry points with table-driven expectations. sanitize strips
 * noise tags and shapes dictated text for plain or terminal mode. hasInternalSentenceBreaks tells
 * whether a sentence ends before the trailing closing marks. isTerminalActive combines the cliMode
 * setting with the front application's identifier. The terminal tests install a fake platform and
 * point the standard UserDefaults at a file in a temporary folder, then put the old store back
 * afterwards, so each case controls both inputs.
 */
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

// One row of a sanitize table. Both strings are UTF-8 C strings, so the Unicode escapes in the
// rows reach sanitize as UTF-8 bytes.
struct SanitizeCase {
    const char* input;
    const char* expected;
};

// Runs every row through sanitize in one mode and streams the input into the failure message, so a
// mismatch in a long table names its row.
void expectSanitized(bool isTerminalMode, std::initializer_list<SanitizeCase> cases)
{
    for (const SanitizeCase& c : cases)
        EXPECT_EQ(TextSanitizer::sanitize(c.input, isTerminalMode), c.expected) << "input: \"" << c.input << "\"";
}

} // namespace

TEST(TextSanitizer, RemovesNoiseInBothModes)
{
    // Pure noise must vanish in both modes. The trace labels which of the two loop passes a
    // failure came from.
    for (const bool isTerminalMode : {false, true}) {
        SCOPED_TRACE(isTerminalMode ? "terminal mode" : "plain mode");
        expectSanitized(isTerminalMode, {
            {"[BLANK_AUDIO]", ""},
            {"(speaking French)", ""},
            {"  \u266A \U0001F3B6 [Music] (wind noise) *cough*\n", ""},
        });
    }
    // Whatever text terminal mode keeps gets one trailing space. A bare *coughs* is kept in both
    // modes, although *cough* among other noise is removed with it.
    expectSanitized(true, {{"(speaking French) ls", "ls "}, {"\u266A ls [blank_audio]", "ls "}, {"*coughs*", "*coughs* "}});
    // Plain mode trims surrounding spaces, tabs and line breaks and adds nothing at the end.
    expectSanitized(false, {{"(Speaking French) Bonjour", "Bonjour"}, {"[sound of rain]\tHello\n", "Hello"},
        {"*coughs*", "*coughs*"}});
}

TEST(TextSanitizer, PlainModeKeepsClosingMarksAndAddsNoSpace)
{
    // Even a lone full stop survives here, whereas terminal mode turns it into an empty string.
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
    // The tables show which final mark goes. Only a single sentence loses its last mark: five-word
    // questions lose it, six-word ones keep it, and the ten-word exclamation still loses it.
    // Several sentences, an ellipsis, or an abbreviation followed by a space (which counts as a
    // break) keep every mark. Of a doubled mark, only the last one goes. A single line break
    // becomes a space before the check, but a blank line counts as a sentence break, so that mark
    // stays.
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
        {"ls\n.", "ls "},
        {"first\nsecond.", "first second "},
        {"first\n\nsecond.", "first second. "},
        {"Set it to 3.5.", "Set it to 3.5 "},
        {"Ask Dr. Smith.", "Ask Dr. Smith. "},
    });
}

// A dictation never runs a command by itself: in a terminal every line break becomes a space.
TEST(TextSanitizer, TerminalModeJoinsLines)
{
    // These rows cover CR, CR LF, the Unicode line and paragraph separators, NEL, vertical tab and
    // form feed. A run of breaks collapses to a single space.
    expectSanitized(true, {
        {"cd src\nmake", "cd src make "},
        {"cd src\r\nmake\rls", "cd src make ls "},
        {"one\u2028two\u0085three\vfour\ffive\u2029six", "one two three four five six "},
        {"echo a\n\n\nb", "echo a b "},
    });
    // Plain mode leaves line breaks untouched.
    expectSanitized(false, {{"cd src\nmake", "cd src\nmake"}});
}

TEST(TextSanitizer, KeepsALeadingByteOrderMarkCharacter)
{
    // A leading U+FEFF is treated as text and kept in both modes. In terminal mode only the final
    // mark after it changes.
    EXPECT_EQ(TextSanitizer::sanitize("\uFEFFls", false), "\uFEFFls");
    EXPECT_EQ(TextSanitizer::sanitize("\uFEFFls.", true), "\uFEFFls ");
}

// Long runs of closing marks or line breaks, which once took time growing with the square of
// their length; the answers must stay right (the time is measured in the text pipeline benchmark).
TEST(TextSanitizer, LongRunsOfMarksAndLineBreaks)
{
    // 25,000 characters make any quadratic scan slow enough to notice.
    const std::string dots(25'000, '.');
    EXPECT_FALSE(TextSanitizer::hasInternalSentenceBreaks("ls" + dots));
    // Like Wait..., a long run of dots is kept whole, with the usual trailing space.
    EXPECT_EQ(TextSanitizer::sanitize("ls" + dots, true), "ls" + dots + " ");
    EXPECT_EQ(TextSanitizer::sanitize("ls" + dots, false), "ls" + dots);
    const std::string lineBreaks(25'000, '\n');
    // Trailing line breaks are not internal breaks; the same breaks followed by text are.
    EXPECT_FALSE(TextSanitizer::hasInternalSentenceBreaks("ls" + lineBreaks));
    EXPECT_TRUE(TextSanitizer::hasInternalSentenceBreaks("ls" + lineBreaks + "x"));
    // The blank lines count as a sentence break, so the first full stop is kept. The whole run
    // becomes one space.
    EXPECT_EQ(TextSanitizer::sanitize("ls." + lineBreaks + "x.", true), "ls. x. ");
}

TEST(TextSanitizer, FindsSentenceBreaksBeforeTheClosingMarks)
{
    // A break is a closing mark followed by white space and more text, or a blank line, or a line
    // break followed by white space. A mark followed directly by text, a decimal point, or marks
    // and spaces only at the end do not count.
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
        // U+180E is a format character, not white space.
        {"One.\u180ETwo", false},
        {"One. \u180ETwo", true},
        {"line\n\u180Ebreak", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextSanitizer::hasInternalSentenceBreaks(c.text), c.expected) << "text: \"" << c.text << "\"";
}

namespace {

// Gives each test a fake front application and a settings store of its own.
struct TerminalActiveTest : testing::Test {
    void SetUp() override
    {
        frontApplication = &platform::FakePlatform::install().frontApplication();
        ASSERT_TRUE(folder.isValid());
        // The temporary folder must exist before the store's JSON file is placed in it.
        // replaceStandard returns the store it displaced so TearDown can restore it.
        previousStore = UserDefaults::replaceStandard(std::make_unique<UserDefaults>(folder.filePath("settings.json")));
    }
    // Restores the store that was standard before SetUp, so later tests do not see this test's
    // settings file.
    void TearDown() override { UserDefaults::replaceStandard(std::move(previousStore)); }

    QTemporaryDir folder;
    std::unique_ptr<UserDefaults> previousStore;
    platform::FakeFrontApplication* frontApplication = nullptr;
};

} // namespace

TEST_F(TerminalActiveTest, FollowsTheSettingAndTheFrontApplication)
{
    // Only the boolean true forces terminal mode. With false or no setting, the front application
    // decides. A string or number stored under cliMode counts as off. Identifiers match
    // case-sensitively, and none or an empty identifier means no terminal.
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
        // Removing the key, rather than storing a value, gives the not-stored state.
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
    // Reverse-domain identifiers and short names appear side by side, and case variants are listed
    // separately because matching is exact.
    const char* terminals[] = {"com.apple.Terminal", "com.googlecode.iterm2", "com.mitchellh.ghostty",
        "net.kovidgoyal.kitty", "org.alacritty", "dev.warp.Warp-Stable", "co.zeit.hyper", "org.gnome.Terminal",
        "Gnome-terminal", "konsole", "XTerm", "org.xfce.Terminal", "Xfce4-terminal", "com.gexperts.Tilix", "Tilix",
        "Terminator", "org.wezfurlong.wezterm", "foot", "Alacritty", "kitty", "ghostty", "Lxterminal", "Sakura",
        "Mate-terminal", "Guake", "Tilda", "URxvt", "UXTerm", "Terminology", "Kgx", "org.gnome.Console", "Ptyxis",
        "org.gnome.Ptyxis", "st", "St"};
    for (const char* identifier : terminals) {
        frontApplication->setBundleIdentifier(identifier);
        EXPECT_TRUE(TextSanitizer::isTerminalActive()) << identifier;
    }
    // Ordinary applications, including a text editor, must not count as terminals.
    for (const char* identifier : {"org.gnome.Nautilus", "firefox", "Code", "org.kde.kate"}) {
        frontApplication->setBundleIdentifier(identifier);
        EXPECT_FALSE(TextSanitizer::isTerminalActive()) << identifier;
    }
}
