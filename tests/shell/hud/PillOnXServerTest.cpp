// The pill and the Escape tap on a real X server, next to another program whose text field has
// the keyboard focus.
#include "Voxtide/platform/linux/LinuxPlatform.h"
#include "Voxtide/shell/hud/FloatingPillController.h"
#include "Voxtide/shell/keys/VoxtideEscapeTap.h"
#include "Voxtide/shell/hud/VoxtideHUDPanel.h"
#include "tests/support/EventLoop.h"
#include "tests/support/XTestInput.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Phase = VoxtideHUDInteraction::Phase;

namespace {

constexpr int escapeKey = Qt::Key_Escape;

// The focus probe's report lines, read as they come.
class FocusProbe {
public:
    FocusProbe()
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
            while (process_.canReadLine())
                lines_.append(QString::fromUtf8(process_.readLine()).trimmed());
        });
        process_.start(QStringLiteral(FOCUS_PROBE), {});
    }
    ~FocusProbe()
    {
        process_.kill();
        process_.waitForFinished();
    }

    bool waitFor(const QString& line, std::chrono::milliseconds limit = 10s)
    {
        return testsupport::runEventLoopUntil([&] { return lines_.contains(line); }, limit);
    }
    const QStringList& lines() const { return lines_; }
    unsigned long window() const
    {
        for (const QString& line : lines_) {
            if (line.startsWith(QStringLiteral("window ")))
                return line.section(' ', 1).toULong();
        }
        return 0;
    }

private:
    QProcess process_;
    QStringList lines_;
};

QString keyLine(int key, Qt::KeyboardModifiers modifiers = {})
{
    return QStringLiteral("key %1 %2").arg(key).arg(modifiers.toInt());
}

void settle(std::chrono::milliseconds time)
{
    testsupport::runEventLoopUntil([] { return false; }, time);
}

class PillOnXServer : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(platform::LinuxPlatform::install().has_value());
        ASSERT_TRUE(input.isOpen());
        ASSERT_TRUE(probe.waitFor(QStringLiteral("focus in")));
        ASSERT_NE(probe.window(), 0u);
        // Qt may hand the focus to the probe's top-level window or a child of it: what counts is
        // that it stays where it is.
        focusedWindow = input.inputFocus();
    }

    QPoint pillPoint(int dx) const
    {
        const QRect frame = pill.panel()->geometry();
        return { frame.center().x() + dx, frame.center().y() };
    }

    testsupport::XTestInput input;
    FocusProbe probe;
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
    EXPECT_FALSE(probe.lines().contains(QStringLiteral("focus out")));
    EXPECT_EQ(input.inputFocus(), focusedWindow);
}

TEST_F(PillOnXServer, AClickOnThePillFinishesWithoutTakingTheFocus)
{
    int finishCount = 0;
    pill.interaction().onFinish = [&] { ++finishCount; };
    pill.interaction().setIsToggleMode(true);
    pill.interaction().setPhase(Phase::listening);
    pill.showListening();
    settle(500ms);

    input.movePointer(pillPoint(0));
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return pill.interaction().isPointerOver(); }, 5s));
    EXPECT_EQ(pill.interaction().actionWord(), QStringLiteral("Finish"));

    input.clickAt(pillPoint(0));
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return finishCount == 1; }, 5s));

    // The panel's corners lie outside the capsule: a click there does nothing.
    input.clickAt(pillPoint(-pill.panel()->width() / 2 + 2));
    settle(500ms);
    EXPECT_EQ(finishCount, 1);

    input.movePointer({ 5, 5 });
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return !pill.interaction().isPointerOver(); }, 5s));
    EXPECT_FALSE(probe.lines().contains(QStringLiteral("focus out")));
    EXPECT_EQ(input.inputFocus(), focusedWindow);
}

class EscapeOnXServer : public PillOnXServer {
protected:
    void SetUp() override
    {
        PillOnXServer::SetUp();
        tap.onEscape = [this] { ++escapeCount; };
        ASSERT_TRUE(tap.install());
    }

    // Taps key and then a plain "a" as a marker: once the marker has reached the probe, every
    // earlier key that was going to reach it has.
    QStringList keysReachingProbe(const char* key, const QStringList& modifiers = {})
    {
        const qsizetype before = probe.lines().size();
        input.tapKey(key, modifiers);
        input.tapKey("a");
        const QString marker = keyLine(Qt::Key_A);
        EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return probe.lines().mid(before).contains(marker); }));
        QStringList keys = probe.lines().mid(before);
        keys.removeAll(marker);
        return keys;
    }

    VoxtideEscapeTap tap;
    int escapeCount = 0;
};

TEST_F(EscapeOnXServer, AnArmedEscapeIsSwallowedAndReported)
{
    tap.setArmed(true);
    EXPECT_TRUE(keysReachingProbe("Escape").isEmpty());
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return escapeCount == 1; }, 5s));
}

TEST_F(EscapeOnXServer, CapsLockDoesNotKeepEscapeFromBeingSwallowed)
{
    input.tapKey("Caps_Lock");
    ASSERT_TRUE(probe.waitFor(keyLine(Qt::Key_CapsLock)));
    tap.setArmed(true);
    const QStringList keys = keysReachingProbe("Escape");
    input.tapKey("Caps_Lock");
    EXPECT_TRUE(keys.isEmpty()) << keys.join(", ").toStdString();
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return escapeCount == 1; }, 5s));
}

TEST_F(EscapeOnXServer, ADisarmedEscapeReachesTheFocusedField)
{
    tap.setArmed(true);
    tap.setArmed(false);
    EXPECT_EQ(keysReachingProbe("Escape"), QStringList { keyLine(escapeKey) });
    settle(200ms);
    EXPECT_EQ(escapeCount, 0);
}

TEST_F(EscapeOnXServer, EscapeWithAModifierReachesTheFocusedFieldWhileArmed)
{
    tap.setArmed(true);
    const QStringList shifted = keysReachingProbe("Escape", { QStringLiteral("Shift_L") });
    EXPECT_TRUE(shifted.contains(keyLine(escapeKey, Qt::ShiftModifier))) << shifted.join(", ").toStdString();
    const QStringList controlled = keysReachingProbe("Escape", { QStringLiteral("Control_L") });
    EXPECT_TRUE(controlled.contains(keyLine(escapeKey, Qt::ControlModifier))) << controlled.join(", ").toStdString();
    settle(200ms);
    EXPECT_EQ(escapeCount, 0);
}

} // namespace
