// The pill and the Escape tap on a real X server, next to another program whose text field has
// the keyboard focus.
#include "Voxtide/platform/linux/LinuxPlatform.h"
#include "Voxtide/shell/hud/FloatingPillController.h"
#include "Voxtide/shell/hud/FloatingPillView.h"
#include "Voxtide/shell/keys/VoxtideEscapeTap.h"
#include "Voxtide/shell/hud/VoxtideHUDHostingView.h"
#include "tests/shell/hud/FocusProbeProcess.h"
#include "tests/support/EventLoop.h"
#include "tests/support/XTestInput.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Phase = VoxtideHUDInteraction::Phase;

namespace {

// The key code the probe reports for Escape.
constexpr int escapeKey = Qt::Key_Escape;

// Builds the probe's press line, "key <code> <modifiers>", with the modifiers as an integer. For
// example, Escape with Shift gives "key 16777216 33554432".
QString keyLine(int key, Qt::KeyboardModifiers modifiers = {})
{
    return QStringLiteral("key %1 %2").arg(key).arg(modifiers.toInt());
}

void settle(std::chrono::milliseconds time)
{
    // The predicate never holds, so this always runs the event loop for the full time.
    testsupport::runEventLoopUntil([] { return false; }, time);
}

// Runs against a real X server. Members are declared with probe before pill, so the probe has
// started before the controller exists and is killed after the pill is destroyed.
class PillOnXServer : public testing::Test {
protected:
    void SetUp() override
    {
        // The test requires install to return no value.
        ASSERT_FALSE(platform::LinuxPlatform::install().has_value());
        ASSERT_TRUE(input.isOpen());
        // The probe must report that it has the focus before the focus is recorded as the baseline
        // the tests compare against.
        ASSERT_TRUE(probe.waitFor(QStringLiteral("focus in")));
        ASSERT_NE(probe.window(), 0u);
        // Qt may hand the focus to the probe's top-level window or a child of it: what counts is
        // that it stays where it is.
        focusedWindow = input.inputFocus();
    }

    // A screen point on the pill's horizontal centre line, dx pixels from its centre.
    QPoint pillPoint(int dx) const
    {
        const QRect frame = pill.panel()->geometry();
        return { frame.center().x() + dx, frame.center().y() };
    }

    testsupport::XTestInput input;
    FocusProbeProcess probe;
    // The window holding the focus before any pill is shown. Every test checks that the focus is
    // still there.
    unsigned long focusedWindow = 0;
    FloatingPillController pill;
};

TEST_F(PillOnXServer, ShowingThePillLeavesTheFocusInTheOtherProgram)
{
    pill.showListening();
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return pill.panel()->isVisible(); }));
    settle(500ms);
    pill.showError(QStringLiteral("No text field focused"));
    settle(300ms);
    // The probe would print "focus out" if it lost the focus at any point during either show.
    EXPECT_FALSE(probe.lines().contains(QStringLiteral("focus out")));
    EXPECT_EQ(input.inputFocus(), focusedWindow);
}

TEST_F(PillOnXServer, AClickOnThePillFinishesWithoutTakingTheFocus)
{
    int finishCount = 0;
    // Counts finish actions, so the later click outside the capsule can be shown to add none.
    pill.interaction().onFinish = [&] { ++finishCount; };
    // Toggle mode with the listening phase makes the hovered pill offer "Finish".
    pill.interaction().setIsToggleMode(true);
    pill.interaction().setPhase(Phase::listening);
    pill.showListening();
    settle(500ms);

    input.movePointer(pillPoint(0));
    // The pointer motion is synthesised through XTest, so hover is only known once the server
    // delivers it.
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return pill.interaction().isPointerOver(); }, 5s));
    EXPECT_EQ(pill.interaction().actionWord(), QStringLiteral("Finish"));

    input.clickAt(pillPoint(0));
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return finishCount == 1; }, 5s));

    // The panel's corners lie outside the capsule: a click there does nothing.
    input.clickAt(pillPoint(-pill.panel()->width() / 2 + 2));
    // Gives a stray click on the corner time to arrive before the count is checked.
    settle(500ms);
    EXPECT_EQ(finishCount, 1);

    // Moves the pointer away from the pill so the hover ends. The focus is checked only after
    // every pointer event has happened.
    input.movePointer({ 5, 5 });
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return !pill.interaction().isPointerOver(); }, 5s));
    EXPECT_FALSE(probe.lines().contains(QStringLiteral("focus out")));
    EXPECT_EQ(input.inputFocus(), focusedWindow);
}

struct LookCase {
    const char* name;
    std::function<void(FloatingPillController&)> show;
    // The pointer then comes to rest on the pill, until it offers its action.
    bool pointerOver = false;
};

// Compares the pixels the X server holds for the pill's window with what a fresh view over the
// same models paints.
class PillLookOnXServer : public testing::TestWithParam<LookCase> {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(platform::LinuxPlatform::install().has_value());
        ASSERT_TRUE(input.isOpen());
        // Parks the pointer in the top-left corner, away from the pill, so only cases that ask for
        // it are hovered.
        input.movePointer({ 5, 5 });
    }

    // The pill's window as the X server holds it.
    QImage onScreen() const
    {
        // Converted to premultiplied ARGB to match the format drawn() paints in.
        return QGuiApplication::primaryScreen()->grabWindow(pill.panel()->winId()).toImage().convertToFormat(
            QImage::Format_ARGB32_Premultiplied);
    }

    // A view over the pill's models, put on screen as the pill's own was.
    FloatingPillView shownView()
    {
        // The new view shares the controller's state holder and interaction, so it draws the same
        // mode and phase. didAppear starts its animations now.
        FloatingPillView view(pill.stateHolder(), pill.interaction());
        view.didAppear(VoxtideHUDDot::Clock::now());
        return view;
    }

    // What the pill's view draws over a clear window of the panel's size.
    QImage drawn()
    {
        // The image has the panel's size and starts clear, as the window does before painting.
        QImage image(pill.panel()->geometry().size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        shownView().paint(painter, QRectF(image.rect()), FloatingPillView::currentMoment());
        return image;
    }

    // Pixels of the window, outside the moving parts, whose colour differs. The server may drop
    // the alpha channel, so colours are compared premultiplied, as over black. Where the window has
    // a shape (no compositing manager runs), the screen shows what lies beneath outside it.
    int differingPixels(const QImage& screen, const QImage& reference)
    {
        // When the sizes differ, every pixel counts as differing, so the polling loop keeps
        // waiting for the window to reach its final size.
        if (screen.size() != reference.size())
            return reference.width() * reference.height();
        // The animated area is grown by one pixel on each side to leave out antialiased edges. Its
        // contents change between the grab and the reference.
        const QRect moving = shownView().animatedArea(QRectF(reference.rect())).toAlignedRect().adjusted(-1, -1, 1, 1);
        // An empty mask means the window has no shape, so every pixel is compared.
        const QRegion shape = pill.panel()->mask().isEmpty() ? QRegion(reference.rect()) : pill.panel()->mask();
        int differing = 0;
        for (int y = 0; y < reference.height(); ++y) {
            for (int x = 0; x < reference.width(); ++x) {
                if (moving.contains(x, y) || !shape.contains(QPoint(x, y)))
                    continue;
                const QRgb seen = screen.pixel(x, y);
                const QRgb expected = reference.pixel(x, y);
                // Only red, green and blue are compared. Premultiplied, these already carry the
                // alpha, as over black.
                differing += qRed(seen) != qRed(expected) || qGreen(seen) != qGreen(expected) || qBlue(seen) != qBlue(expected) ? 1 : 0;
            }
        }
        return differing;
    }

    testsupport::XTestInput input;
    FloatingPillController pill;
};

TEST_P(PillLookOnXServer, ShowsExactlyWhatItsViewDraws)
{
    GetParam().show(pill);
    // Grabbing before the window is exposed would return nothing useful.
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return pill.panel()->isExposed(); }));
    if (GetParam().pointerOver) {
        input.movePointer(pill.panel()->geometry().center());
        // An action word appears only once the hover has reached the pill and it offers its
        // action.
        ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return pill.interaction().actionWord().has_value(); }, 5s));
    }
    QImage screen;
    int differing = -1;
    // Grabs and compares again and again until the pixels match or ten seconds pass. The last
    // count and grab are kept for the checks below.
    testsupport::runEventLoopUntil([&] {
        screen = onScreen();
        differing = differingPixels(screen, drawn());
        return differing == 0;
    }, 10s);
    EXPECT_EQ(differing, 0) << GetParam().name;
    // Kept for a person to compare with earlier builds.
    QDir().mkpath(VOXTIDE_PICTURES_DIR);
    // The last grab is saved even when it differs, so a failure can be looked at.
    EXPECT_TRUE(screen.save(QStringLiteral(VOXTIDE_PICTURES_DIR "/on-screen-%1.png").arg(QString::fromLatin1(GetParam().name))));
}

// Each case sets the interaction up before showing. The "Finish" and "Cancel" variants add a
// hover, and errorLong is long enough to reach the error pill's widest size.
INSTANTIATE_TEST_SUITE_P(Modes, PillLookOnXServer,
    testing::Values(
        LookCase { "listening",
            [](FloatingPillController& pill) {
                pill.interaction().setIsToggleMode(true);
                pill.interaction().setPhase(Phase::listening);
                // Only this case sets a non-zero audio level, so the bars are drawn away from
                // their silent height.
                pill.stateHolder().setAudioLevel(0.4);
                pill.showListening();
            } },
        LookCase { "listeningFinish",
            [](FloatingPillController& pill) {
                pill.interaction().setIsToggleMode(true);
                pill.interaction().setPhase(Phase::listening);
                pill.showListening();
            },
            true },
        LookCase { "transcribing",
            [](FloatingPillController& pill) {
                pill.interaction().setPhase(Phase::transcribing);
                pill.showTranscribing();
            } },
        LookCase { "transcribingCancel",
            [](FloatingPillController& pill) {
                pill.interaction().setPhase(Phase::transcribing);
                pill.showTranscribing();
            },
            true },
        LookCase { "inserted", [](FloatingPillController& pill) { pill.showPasted(); } },
        LookCase { "error", [](FloatingPillController& pill) { pill.showError(QStringLiteral("Could not start recording")); } },
        LookCase { "errorLong",
            [](FloatingPillController& pill) {
                pill.showError(QStringLiteral(
                    "The microphone could not be opened because another program holds it exclusively right now"));
            } }),
    [](const testing::TestParamInfo<LookCase>& row) { return std::string(row.param.name); });

// Adds the Escape tap to the X fixture. The base SetUp runs first, so the probe has the focus
// before the tap is installed.
class EscapeOnXServer : public PillOnXServer {
protected:
    void SetUp() override
    {
        PillOnXServer::SetUp();
        // Counts Escape callbacks, which arrive through the GUI event loop (see
        // TheKeyboardNeverWaitsForABusyGuiThread).
        tap.onEscape = [this] { ++escapeCount; };
        ASSERT_TRUE(tap.install());
    }

    struct ReachedKeys {
        QStringList presses;
        QStringList releases;
    };

    // Sends keys and then taps a plain "a" as a marker: once the marker's release has reached the
    // probe, every earlier key that was going to reach it has.
    ReachedKeys keysReachingProbe(const std::function<void()>& sendKeys)
    {
        // Only lines the probe reports after this point are considered.
        const qsizetype before = probe.lines().size();
        sendKeys();
        input.tapKey("a");
        const QString markerRelease = releaseLine(Qt::Key_A);
        // Waits for the marker's release. After it, the split below sees every key the probe was
        // going to get.
        EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return probe.lines().mid(before).contains(markerRelease); }));
        ReachedKeys keys;
        for (const QString& line : probe.lines().mid(before)) {
            // The marker's own press and release are left out, and the other lines are split into
            // presses and releases.
            if (line.startsWith(QStringLiteral("key ")) && line != keyLine(Qt::Key_A))
                keys.presses << line;
            else if (line.startsWith(QStringLiteral("release ")) && line != markerRelease)
                keys.releases << line;
        }
        return keys;
    }
    ReachedKeys keysReachingProbe(const char* key, const QStringList& modifiers = {})
    {
        return keysReachingProbe([&] { input.tapKey(key, modifiers); });
    }

    // Releases are expected with no modifiers, so the modifier field is fixed at 0.
    static QString releaseLine(int key) { return QStringLiteral("release %1 0").arg(key); }

    VoxtideEscapeTap tap;
    int escapeCount = 0;
};

TEST_F(EscapeOnXServer, AnArmedEscapeIsSwallowedAndItsReleasePasses)
{
    tap.setArmed(true);
    const ReachedKeys keys = keysReachingProbe("Escape");
    EXPECT_TRUE(keys.presses.isEmpty()) << keys.presses.join(", ").toStdString();
    // Only the press is swallowed. The release still reaches the focused field, which then gets
    // exactly one Escape release.
    EXPECT_EQ(keys.releases, QStringList { releaseLine(escapeKey) });
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return escapeCount == 1; }, 5s));
}

TEST_F(EscapeOnXServer, CapsLockDoesNotKeepEscapeFromBeingSwallowed)
{
    input.tapKey("Caps_Lock");
    // Waiting for the probe to report Caps Lock makes sure the lock is on before Escape is sent.
    ASSERT_TRUE(probe.waitFor(keyLine(Qt::Key_CapsLock)));
    tap.setArmed(true);
    const ReachedKeys keys = keysReachingProbe("Escape");
    // A second tap turns Caps Lock off again, so the lock does not carry into later tests.
    input.tapKey("Caps_Lock");
    EXPECT_TRUE(keys.presses.isEmpty()) << keys.presses.join(", ").toStdString();
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return escapeCount == 1; }, 5s));
}

TEST_F(EscapeOnXServer, EveryKeyThatProducesEscapeIsSwallowed)
{
    // A second Escape key, as a Caps Lock remapped to Escape is.
    const unsigned int secondEscape = input.mapSpareKey("Escape");
    ASSERT_NE(secondEscape, 0u);
    tap.setArmed(true);
    const ReachedKeys keys = keysReachingProbe([&] { input.tapKeyCode(secondEscape); });
    EXPECT_TRUE(keys.presses.isEmpty()) << keys.presses.join(", ").toStdString();
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return escapeCount == 1; }, 5s));
}

TEST_F(EscapeOnXServer, TheKeyboardNeverWaitsForABusyGuiThread)
{
    tap.setArmed(true);
    // Only lines from this point on are compared.
    const qsizetype before = probe.lines().size();
    input.tapKey("Escape");
    input.tapKey("a");
    // This thread runs no event loop meanwhile, as a GUI thread busy with something else would not.
    EXPECT_TRUE(probe.waitWithoutEventLoop(releaseLine(Qt::Key_A)));
    const QStringList reached = probe.lines().mid(before);
    // The exact sequence: no Escape press, only its release, and then the marker passes untouched.
    EXPECT_EQ(reached, (QStringList { releaseLine(escapeKey), keyLine(Qt::Key_A), releaseLine(Qt::Key_A) }));
    // The Escape callback has not run while no event loop ran, even though the key was already
    // handled.
    EXPECT_EQ(escapeCount, 0);
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return escapeCount == 1; }, 5s));
}

TEST_F(EscapeOnXServer, ADisarmedEscapeReachesTheFocusedField)
{
    tap.setArmed(true);
    tap.setArmed(false);
    EXPECT_EQ(keysReachingProbe("Escape").presses, QStringList { keyLine(escapeKey) });
    // Gives any queued Escape callback time to arrive before checking that none did.
    settle(200ms);
    EXPECT_EQ(escapeCount, 0);
}

TEST_F(EscapeOnXServer, EscapeWithAModifierReachesTheFocusedFieldWhileArmed)
{
    tap.setArmed(true);
    const QStringList shifted = keysReachingProbe("Escape", { QStringLiteral("Shift_L") }).presses;
    // contains, not equality, because the modifier key's own press also reaches the probe.
    EXPECT_TRUE(shifted.contains(keyLine(escapeKey, Qt::ShiftModifier))) << shifted.join(", ").toStdString();
    const QStringList controlled = keysReachingProbe("Escape", { QStringLiteral("Control_L") }).presses;
    EXPECT_TRUE(controlled.contains(keyLine(escapeKey, Qt::ControlModifier))) << controlled.join(", ").toStdString();
    settle(200ms);
    EXPECT_EQ(escapeCount, 0);
}

} // namespace
