#include "Voxtide/engine/TextInjector.h"
#include "Voxtide/platform/linux/LinuxPlatform.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TextFieldProcess.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

// After GoogleTest: Xlib defines None and Bool as macros, which GoogleTest uses as names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using testing::IsEmpty;
using testing::Optional;
using testsupport::runEventLoopUntil;
using testsupport::TextFieldProcess;
using Formats = TextFieldProcess::Formats;

namespace {

const QString dictatedText = QStringLiteral("Grüße, 世界: Hello world.");

// The real clipboard and XTest on the session's X server, pasting into the helper's text field.
struct TextInjectorX11Test : testing::Test {
    void SetUp() override
    {
        ASSERT_EQ(platform::LinuxPlatform::install(), std::nullopt);
        ASSERT_TRUE(field.start());
    }

    void pasteAndWait(const QString& text)
    {
        bool done = false;
        TextInjector::shared().pasteText(text.toStdString(), [&] { done = true; });
        ASSERT_TRUE(runEventLoopUntil([&] { return done; }));
    }

    TextFieldProcess field;
};

} // namespace

TEST_F(TextInjectorX11Test, PastesIntoAnotherApplicationAndRestoresItsClipboardByteForByte)
{
    const struct {
        const char* name;
        Formats clipboard;
    } cases[] = {
        {"plain text", {{QStringLiteral("text/plain"), QByteArray("copied before, ü\n")}}},
        {"text and HTML", {{QStringLiteral("text/plain"), QByteArray("bold")},
                              {QStringLiteral("text/html"), QByteArray("<meta charset=\"utf-8\"><b>bold</b> ü")}}},
    };
    QString expectedField;
    for (const auto& scenario : cases) {
        SCOPED_TRACE(scenario.name);
        ASSERT_TRUE(field.setClipboard(scenario.clipboard));
        const std::optional<Formats> before = field.clipboard();
        ASSERT_TRUE(before);

        pasteAndWait(dictatedText);
        expectedField += dictatedText;
        EXPECT_THAT(field.waitForText(expectedField), Optional(expectedField));

        const std::optional<Formats> after = field.clipboard();
        ASSERT_TRUE(after);
        EXPECT_EQ(*after, *before);
        EXPECT_EQ(*after, scenario.clipboard);
    }
}

TEST_F(TextInjectorX11Test, EmptyTextTouchesNeitherClipboardNorField)
{
    ASSERT_TRUE(field.setClipboard({{QStringLiteral("text/plain"), QByteArray("mine")}}));
    bool done = false;
    TextInjector::shared().pasteText("", [&] { done = true; });
    EXPECT_TRUE(done);
    QCoreApplication::processEvents();
    EXPECT_THAT(field.ownsClipboard(), Optional(true));
    EXPECT_THAT(field.text(), Optional(QString()));
}

TEST_F(TextInjectorX11Test, AnEmptyClipboardIsEmptyAgainAfterwards)
{
    ASSERT_THAT(field.clipboard(), Optional(IsEmpty()));
    pasteAndWait(dictatedText);
    EXPECT_THAT(field.waitForText(dictatedText), Optional(dictatedText));
    EXPECT_THAT(field.clipboard(), Optional(IsEmpty()));
    EXPECT_FALSE(QGuiApplication::clipboard()->ownsClipboard());
}

TEST_F(TextInjectorX11Test, SomethingCopiedWithinTheDelayIsOverwrittenByTheRestore)
{
    const Formats mine {{QStringLiteral("text/plain"), QByteArray("mine")}};
    ASSERT_TRUE(field.setClipboard(mine));
    bool done = false;
    TextInjector::shared().pasteText(dictatedText.toStdString(), [&] { done = true; });
    // Copied at once, well within the delay even on a busy machine (another process could be late).
    QGuiApplication::clipboard()->setText(QStringLiteral("copied meanwhile"));
    ASSERT_FALSE(done);
    ASSERT_TRUE(runEventLoopUntil([&] { return done; }));
    const std::optional<Formats> after = field.clipboard();
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, mine);
}

// The trigger key may still be held when the text arrives; the paste must not become
// Control+Alt+V.
TEST_F(TextInjectorX11Test, AModifierStillHeldIsReleasedBeforeThePaste)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Alt_R), True, CurrentTime);
    XSync(display, False);

    pasteAndWait(dictatedText);
    EXPECT_THAT(field.waitForText(dictatedText), Optional(dictatedText));

    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Alt_R), False, CurrentTime);
    XCloseDisplay(display);
}
