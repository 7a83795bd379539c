/*
 * Tests the PermissionsManager against fake accessibility trust, a fake tool runner and a fake URL
 * opener. The published pair of working and broken values lags one turn of the event loop behind
 * each check. A check that works stores a flag, and a later failing check is then reported as
 * broken. A repair runs one reset tool, requests a prompt, opens a settings pane and checks again.
 */
#include "Voxtide/platform/fake/FakeAccessibilityTrust.h"
#include "Voxtide/platform/fake/FakePlatform.h"
#include "Voxtide/platform/fake/FakeToolRunner.h"
#include "Voxtide/platform/fake/FakeUrlOpener.h"
#include "Voxtide/shell/PermissionsManager.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/TemporaryUserDefaults.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The manager sets this to true once a check works, and the table shows that a failing check
// leaves it as it was.
constexpr auto flagKey = "hasPreviouslyGrantedAccessibility";

class PermissionsManagerTest : public testing::Test {
protected:
    // The fake's two answers, and only both true together make the check work.
    void setAccessibility(bool trusted, bool probeSucceeds)
    {
        platform.accessibilityTrust().trusted = trusted;
        platform.accessibilityTrust().probeSucceeds = probeSucceeds;
    }
    // The manager publishes on a later turn of the GUI thread's loop.
    static void runPostedWork() { QCoreApplication::processEvents(); }
    // Ordered as working, then broken, to match the last two fields of CheckCase.
    std::pair<bool, bool> published(const PermissionsManager& manager) const
    {
        return { manager.isAccessibilityWorking(), manager.isPermissionBroken() };
    }

    platform::FakePlatform& platform = platform::FakePlatform::install();
    testsupport::TemporaryUserDefaults defaults;
    testsupport::ConsoleCapture console;
};

// flagStored is stored before the manager is made, trusted and probeSucceeds feed the fake, and
// the last two fields are the pair expected once the loop runs.
struct CheckCase {
    const char* name;
    bool flagStored;
    bool trusted;
    bool probeSucceeds;
    bool isWorking;
    bool isBroken;
};

class PublishedPair : public PermissionsManagerTest, public testing::WithParamInterface<CheckCase> { };

TEST_P(PublishedPair, FollowsTheCheckAndTheStoredFlag)
{
    const CheckCase& row = GetParam();
    if (row.flagStored)
        defaults.store().set(flagKey, true);
    setAccessibility(row.trusted, row.probeSucceeds);
    PermissionsManager manager;
    EXPECT_EQ(published(manager), std::pair(false, false)) << "nothing is published before the loop runs";
    runPostedWork();
    EXPECT_EQ(published(manager), std::pair(row.isWorking, row.isBroken));
    // For example, workingStoresTheFlag starts with no flag, works, and ends with true, whereas
    // refusedProbeWithoutFlag leaves the store without the key.
    EXPECT_EQ(defaults.store().boolValue(flagKey), row.flagStored || row.isWorking ? std::optional(true) : std::nullopt);
}

// The reading of the table is that a failed check counts as broken only when the flag was stored,
// whether the trust or the probe failed.
INSTANTIATE_TEST_SUITE_P(Table, PublishedPair,
    testing::Values(CheckCase { "firstRunNeverAllowed", false, false, true, false, false },
        CheckCase { "refusedProbeWithoutFlag", false, true, false, false, false },
        CheckCase { "refusedProbeWithFlag", true, true, false, false, true },
        CheckCase { "untrustedWithFlag", true, false, true, false, true },
        CheckCase { "workingStoresTheFlag", false, true, true, true, false },
        CheckCase { "workingWithFlag", true, true, true, true, false }),
    [](const auto& test) { return std::string(test.param.name); });

// checkAccessibilityStatus() returns the fresh result at once, while the published fields change
// one loop turn later with one signal each, carrying the new value.
TEST_F(PermissionsManagerTest, ReturnsAtOncePublishesLaterOneSignalPerField)
{
    setAccessibility(true, true);
    PermissionsManager manager;
    runPostedWork();
    ASSERT_EQ(published(manager), std::pair(true, false));
    // Attached after the first publish, so the spies count only the later changes.
    QSignalSpy working(&manager, &PermissionsManager::isAccessibilityWorkingChanged);
    QSignalSpy broken(&manager, &PermissionsManager::isPermissionBrokenChanged);

    setAccessibility(true, false);
    EXPECT_FALSE(manager.checkAccessibilityStatus());
    EXPECT_EQ(published(manager), std::pair(true, false)) << "the previous check until the loop runs";
    runPostedWork();
    EXPECT_EQ(published(manager), std::pair(false, true)) << "worked before, so it is broken now";
    ASSERT_EQ(working.count(), 1);
    EXPECT_FALSE(working.at(0).at(0).toBool());
    ASSERT_EQ(broken.count(), 1);
    EXPECT_TRUE(broken.at(0).at(0).toBool());

    setAccessibility(true, true);
    manager.refreshPermissionStatus();
    runPostedWork();
    EXPECT_EQ(published(manager), std::pair(true, false));
    // Returning to working emits once more per field, which makes two each.
    EXPECT_EQ(working.count(), 2);
    EXPECT_EQ(broken.count(), 2);
}

TEST_F(PermissionsManagerTest, AManagerGoneBeforeTheLoopRunsIsSkipped)
{
    setAccessibility(true, true);
    {
        // Destroyed before its posted work runs, so the publish is dropped and the flag is never
        // stored, although the check would have worked.
        PermissionsManager manager;
    }
    runPostedWork();
    EXPECT_EQ(defaults.store().boolValue(flagKey), std::nullopt);
}

// applicationId becomes the desktop file name, toolOutcome is the tool's exit code or error text,
// identifier is the expected last reset argument, and toolLine is the expected second console
// line.
struct RepairCase {
    const char* name;
    QString applicationId;
    std::expected<int, QString> toolOutcome;
    QString identifier;
    std::string toolLine;
};

class Repair : public PermissionsManagerTest, public testing::WithParamInterface<RepairCase> { };

TEST_P(Repair, ResetsPromptsOpensThePaneAndChecksAgain)
{
    const RepairCase& row = GetParam();
    QGuiApplication::setDesktopFileName(row.applicationId);
    setAccessibility(true, true);
    PermissionsManager manager;
    runPostedWork();
    // The first check already stored the flag, so the repair's own failing check is published as
    // broken.
    setAccessibility(false, true); // the reset took the permission away
    platform.toolRunner().outcome = row.toolOutcome;
    // Clearing the console leaves only the repair's own lines to compare.
    console.clear();

    manager.fixBrokenPermissions();

    ASSERT_EQ(platform.toolRunner().runs.size(), 1u);
    EXPECT_EQ(platform.toolRunner().runs[0].program, "/usr/bin/tccutil");
    EXPECT_EQ(platform.toolRunner().runs[0].arguments, QStringList({ "reset", "Accessibility", row.identifier }));
    EXPECT_EQ(console.lines(),
        (std::vector<std::string> { "PermissionsManager: Resetting TCC Accessibility for bundle ID: " + row.identifier.toStdString(), row.toolLine }));
    EXPECT_EQ(platform.accessibilityTrust().promptRequests, 1);
    EXPECT_EQ(platform.urlOpener().opened,
        QList<QUrl> { QUrl("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility") });
    runPostedWork();
    EXPECT_EQ(published(manager), std::pair(false, true)) << "the repair's own check finds it broken";
    // Resets the name so that later cases start without an application id.
    QGuiApplication::setDesktopFileName({});
}

// Exit status 1 logs just like status 0, and a tool that cannot start still leads to the same
// prompt, pane and check, since every row asserts them alike.
INSTANTIATE_TEST_SUITE_P(Outcomes, Repair,
    testing::Values(RepairCase { "noIdentifierStatusZero", "", 0, "com.voxtide.quillfern-scribe",
                        "PermissionsManager: tccutil reset completed with exit code: 0" },
        RepairCase { "statusOneGoesOnAlike", "", 1, "com.voxtide.quillfern-scribe",
            "PermissionsManager: tccutil reset completed with exit code: 1" },
        RepairCase { "applicationId", "org.example.Voxtide", 0, "org.example.Voxtide",
            "PermissionsManager: tccutil reset completed with exit code: 0" },
        RepairCase { "toolMissing", "", std::unexpected(QString("execve: No such file or directory")), "com.voxtide.quillfern-scribe",
            "PermissionsManager: Failed to execute tccutil reset: execve: No such file or directory" }),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
