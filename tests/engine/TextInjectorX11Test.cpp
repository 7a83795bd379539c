#include "Voxtide/engine/TextInjector.h"
#include "Voxtide/platform/linux/LinuxPlatform.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TextFieldProcess.h"

#include <QClipboard>
#include <QGuiApplication>
#include <atomic>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <thread>

// After GoogleTest: Xlib defines None and Bool as macros, which GoogleTest uses as names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

using testing::IsEmpty;
using testing::Optional;
using testsupport::runEventLoopUntil;
using testsupport::TextFieldProcess;
using Formats = TextFieldProcess::Formats;

namespace {

const QString dictatedText = QStringLiteral("Grüße, 世界: Hello world.");

// Another X client owning CLIPBOARD, as many X programs do: it lists text and HTML, delivers the
// text and refuses the HTML. It serves requests on a thread of its own until destroyed.
class RefusingClipboardOwner {
public:
    static constexpr int pollIntervalMs = 10;

    RefusingClipboardOwner()
        : display_(XOpenDisplay(nullptr))
    {
        if (display_ == nullptr)
            return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
        XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
        // Asked before the thread starts: Xlib connections are not shared between threads here.
        owns_ = XGetSelectionOwner(display_, clipboard_) == window_;
        serving_ = std::thread([this] { serve(); });
    }
    ~RefusingClipboardOwner()
    {
        stop_ = true;
        if (serving_.joinable())
            serving_.join();
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }

    bool owns() const { return owns_; }

private:
    void serve()
    {
        const Atom targets = XInternAtom(display_, "TARGETS", False);
        const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
        const Atom html = XInternAtom(display_, "text/html", False);
        pollfd connection {ConnectionNumber(display_), POLLIN, 0};
        while (!stop_) {
            if (XPending(display_) == 0) {
                poll(&connection, 1, pollIntervalMs);
                continue;
            }
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != SelectionRequest)
                continue;
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XEvent notification {};
            XSelectionEvent& answer = notification.xselection;
            answer.type = SelectionNotify;
            answer.requestor = request.requestor;
            answer.selection = request.selection;
            answer.target = request.target;
            answer.time = request.time;
            answer.property = request.property;
            if (request.target == targets) {
                const Atom offered[] {targets, utf8, html};
                XChangeProperty(display_, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(offered), 3);
            } else if (request.target == utf8) {
                XChangeProperty(display_, request.requestor, request.property, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>("kept"), 4);
            } else {
                answer.property = None;
            }
            XSendEvent(display_, request.requestor, False, NoEventMask, &notification);
            XFlush(display_);
        }
    }

    Display* display_;
    Window window_ = 0;
    Atom clipboard_ = 0;
    bool owns_ = false;
    std::atomic<bool> stop_ = false;
    std::thread serving_;
};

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

// A type the owner lists but refuses would come back as an empty entry, and a rich-text paste of
// it would then paste nothing.
TEST_F(TextInjectorX11Test, ATypeTheOwnerRefusesIsLeftOut)
{
    bool changed = false;
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [&] { changed = true; });
    RefusingClipboardOwner owner;
    ASSERT_TRUE(owner.owns());
    ASSERT_TRUE(runEventLoopUntil([&] { return changed; }));
    ASSERT_THAT(field.clipboard(), Optional(testing::Contains(testing::Key(QStringLiteral("text/html")))));

    pasteAndWait(dictatedText);
    EXPECT_THAT(field.waitForText(dictatedText), Optional(dictatedText));
    EXPECT_THAT(field.clipboard(), Optional(testing::ElementsAre(std::pair {QStringLiteral("text/plain"), QByteArray("kept")})));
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
}

// A clipboard without an owner, even between a clear and a write, is taken by clipboard managers
// for its owner gone and answered with their last entry; and the previous owner, a Qt program,
// would go on believing it owns the clipboard.
TEST_F(TextInjectorX11Test, TheClipboardAlwaysHasAnOwnerDuringAPaste)
{
    ASSERT_TRUE(field.setClipboard({{QStringLiteral("text/plain"), QByteArray("mine")}}));
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    int eventBase = 0;
    int errorBase = 0;
    ASSERT_TRUE(XFixesQueryExtension(display, &eventBase, &errorBase));
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    XFixesSelectSelectionInput(display, DefaultRootWindow(display), clipboard, XFixesSetSelectionOwnerNotifyMask);
    XSync(display, False);

    pasteAndWait(dictatedText);
    EXPECT_THAT(field.waitForText(dictatedText), Optional(dictatedText));
    XSync(display, False);
    std::vector<Window> owners;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == eventBase + XFixesSelectionNotify)
            owners.push_back(reinterpret_cast<const XFixesSelectionNotifyEvent&>(event).owner);
    }
    XCloseDisplay(display);
    // The dictated text's write and the restore's at least.
    EXPECT_GE(owners.size(), 2U);
    EXPECT_THAT(owners, testing::Each(testing::Ne(static_cast<Window>(None))));
    EXPECT_TRUE(runEventLoopUntil([&] { return field.ownsClipboard() == false; }));
    EXPECT_THAT(field.clipboard(), Optional(Formats {{QStringLiteral("text/plain"), QByteArray("mine")}}));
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
