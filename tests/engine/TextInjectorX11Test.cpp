#include "Voxtide/engine/TextInjector.h"
#include "Voxtide/platform/linux/LinuxPasteboard.h"
#include "Voxtide/platform/linux/LinuxPlatform.h"
#include "tests/support/ClipboardManagerProcess.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ProcessStall.h"
#include "tests/support/TextFieldProcess.h"
#include "tests/support/XTestInput.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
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
using testsupport::ProcessStall;
using testsupport::runEventLoopUntil;
using testsupport::TextFieldProcess;
using testsupport::XTestInput;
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
// The field stays off the accessibility bus: the focus check before a paste asks the focused
// program over the bus and waits for each answer, which a stalled field would hold up. Another
// program, started first, can hold the user's clipboard, so that stalling the field holds up
// only the paste.
struct TextInjectorX11Test : testing::Test {
    void SetUp() override
    {
        ASSERT_EQ(platform::LinuxPlatform::install(), std::nullopt);
        ASSERT_TRUE(owner.start(false));
        ASSERT_TRUE(field.start(false));
    }

    void pasteAndWait(const QString& text)
    {
        bool done = false;
        TextInjector::shared().pasteText(text.toStdString(), [&] { done = true; });
        ASSERT_TRUE(runEventLoopUntil([&] { return done; }));
    }

    TextFieldProcess owner;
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
    RefusingClipboardOwner refusingOwner;
    ASSERT_TRUE(refusingOwner.owns());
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

// The field reads the clipboard late, as a busy, swapped-out or remote program does: the restore
// waits for its fetch, however late, and the user's contents come back afterwards all the same.
TEST_F(TextInjectorX11Test, AFieldThatFetchesLateGetsTheTextAndTheClipboardComesBack)
{
    const struct {
        const char* name;
        std::chrono::milliseconds stall;
    } cases[] = {
        {"at once", std::chrono::milliseconds(0)},
        {"a few hundred milliseconds late", std::chrono::milliseconds(400)},
        {"over a second late", std::chrono::milliseconds(1500)},
    };
    const Formats mine {{QStringLiteral("text/plain"), QByteArray("copied before, ü\n")},
        {QStringLiteral("text/html"), QByteArray("<b>copied</b> before, ü")}};
    QString expectedField;
    for (const auto& scenario : cases) {
        SCOPED_TRACE(scenario.name);
        ASSERT_TRUE(owner.setClipboard(mine));
        bool done = false;
        {
            const ProcessStall stall(scenario.stall.count() > 0 ? field.processId() : 0);
            TextInjector::shared().pasteText(dictatedText.toStdString(), [&] { done = true; });
            runEventLoopUntil([] { return false; }, scenario.stall);
        }
        expectedField += dictatedText;
        EXPECT_THAT(field.waitForText(expectedField), Optional(expectedField));
        ASSERT_TRUE(runEventLoopUntil([&] { return done; }));
        EXPECT_THAT(field.clipboard(), Optional(mine));
        EXPECT_THAT(owner.clipboard(), Optional(mine));
    }
}

// The keys were dropped (no window has the keyboard focus): nothing fetches the text, and the
// user's contents come back once the wait for a fetch is over.
TEST_F(TextInjectorX11Test, WhenNothingFetchesTheTextTheClipboardComesBackAfterTheWait)
{
    const Formats mine {{QStringLiteral("text/plain"), QByteArray("mine")}};
    ASSERT_TRUE(field.setClipboard(mine));
    XTestInput input;
    ASSERT_TRUE(input.isOpen());
    input.dropKeyboardFocus();

    bool done = false;
    QElapsedTimer sincePaste;
    sincePaste.start();
    TextInjector::shared().pasteText(dictatedText.toStdString(), [&] { done = true; });
    ASSERT_TRUE(runEventLoopUntil([&] { return done; }));
    EXPECT_GE(sincePaste.durationElapsed(), TextInjector::fetchWaitLimit);
    EXPECT_THAT(field.clipboard(), Optional(mine));
    EXPECT_THAT(field.text(), Optional(QString()));
}

// A clipboard manager fetches the dictated text as soon as it is written, long before the stalled
// field pastes; that fetch must not let the restore run before the field's.
TEST_F(TextInjectorX11Test, AClipboardManagersFetchIsNotTakenForThePaste)
{
    testsupport::ClipboardManagerProcess manager;
    ASSERT_TRUE(manager.waitUntilReady());

    const Formats mine {{QStringLiteral("text/plain"), QByteArray("mine")}};
    ASSERT_TRUE(owner.setClipboard(mine));
    bool done = false;
    {
        const ProcessStall stall(field.processId());
        TextInjector::shared().pasteText(dictatedText.toStdString(), [&] { done = true; });
        runEventLoopUntil([] { return false; }, std::chrono::milliseconds(1500));
    }
    EXPECT_THAT(field.waitForText(dictatedText), Optional(dictatedText));
    ASSERT_TRUE(runEventLoopUntil([&] { return done; }));
    EXPECT_THAT(field.clipboard(), Optional(mine));
}

// Another program takes the clipboard while the restore waits (the user copied): the restore
// leaves the clipboard to it.
TEST_F(TextInjectorX11Test, AnotherProgramsCopyDuringTheWaitStays)
{
    ASSERT_TRUE(owner.setClipboard({{QStringLiteral("text/plain"), QByteArray("mine")}}));
    const Formats copied {{QStringLiteral("text/plain"), QByteArray("copied meanwhile")}};
    bool done = false;
    {
        // The paste keys wait in the stalled field's connection while the other program copies.
        const ProcessStall stall(field.processId());
        TextInjector::shared().pasteText(dictatedText.toStdString(), [&] { done = true; });
        ASSERT_TRUE(owner.setClipboard(copied));
    }
    ASSERT_TRUE(runEventLoopUntil([&] { return done; }));
    EXPECT_THAT(owner.ownsClipboard(), Optional(true));
    EXPECT_THAT(field.clipboard(), Optional(copied));
}

// Three dictations land one after another before the first paste was read: each reaches the field
// with its own text, and the user's contents come back afterwards.
TEST_F(TextInjectorX11Test, ThreePastesInQuickSuccessionAllArriveAndTheClipboardComesBack)
{
    const Formats mine {{QStringLiteral("text/plain"), QByteArray("mine")}};
    ASSERT_TRUE(field.setClipboard(mine));
    const QStringList texts {QStringLiteral("One. "), QStringLiteral("Zwei, drei. "), dictatedText};
    int done = 0;
    for (const QString& text : texts)
        TextInjector::shared().pasteText(text.toStdString(), [&] { ++done; });
    EXPECT_THAT(field.waitForText(texts.join(QString())), Optional(texts.join(QString())));
    ASSERT_TRUE(runEventLoopUntil([&] { return done == 3; }));
    EXPECT_THAT(field.clipboard(), Optional(mine));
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

// A field of this program's own copies or selects after a write (the user did): the X server still
// names this program the owner, but the selection no longer holds what was written.
TEST_F(TextInjectorX11Test, ContentsReplacedInsideThisProgramAreNoLongerTheWrittenOnes)
{
    for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
        SCOPED_TRACE(mode == QClipboard::Clipboard ? "clipboard" : "primary selection");
        platform::LinuxPasteboard<platform::Pasteboard> selection(mode);
        selection.writeItem({{QStringLiteral("text/plain"), QByteArray("written")}});
        EXPECT_TRUE(selection.holdsOwnContents());
        QGuiApplication::clipboard()->setText(QStringLiteral("copied here"), mode);
        EXPECT_FALSE(selection.holdsOwnContents());
        EXPECT_THAT(field.clipboard(mode), Optional(Formats {{QStringLiteral("text/plain"), QByteArray("copied here")}}));
    }
}
