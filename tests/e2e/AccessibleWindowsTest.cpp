// The real program's welcome and settings windows as a screen reader in another process reads
// them over AT-SPI.
#include "tests/e2e/VoxtideProgram.h"
#include "tests/support/AccessibleTree.h"
#include "tests/support/EventLoop.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using e2e::VoxtideInstallation;
using e2e::VoxtideProcess;
using testsupport::AccessibleNode;

// The program's ids in every PID namespace it is seen in: the accessibility registry may know it
// by its outer one.
QList<qint64> processIds(const VoxtideProcess& program)
{
    QList<qint64> ids{program.processId()};
    for (const QString& id : VoxtideProcess::statusField(program.procFolder(), "NSpid:").split('\t', Qt::SkipEmptyParts))
        ids.append(id.toLongLong());
    return ids;
}

// Reads the program's tree until it holds an element of role and name; the last tree read.
std::optional<AccessibleNode> readUntil(const VoxtideProcess& program, const QString& role, const QString& name)
{
    std::optional<AccessibleNode> tree;
    testsupport::runEventLoopUntil([&] {
        tree = testsupport::readAccessibleApplication(processIds(program));
        return tree && tree->find(role, name) != nullptr;
    }, std::chrono::seconds(60));
    return tree;
}

// Whether a window (a frame, as other desktop programs' windows are) at the top of the application
// holds an element of role and name.
bool isInAWindow(const AccessibleNode& application, const QString& role, const QString& name)
{
    return std::ranges::any_of(application.children,
        [&](const AccessibleNode& window) { return window.role == "frame" && window.find(role, name) != nullptr; });
}

TEST(AccessibleWindows, TheWelcomeAndTheSettingsWindowReadWhole)
{
    const VoxtideInstallation installation(std::filesystem::path(VOXTIDE_TEST_MODELS_DIR) / "tiny-shaped.bin", {});
    VoxtideProcess program(installation);
    ASSERT_TRUE(program.waitUntilReady()) << program.lines().join('\n').toStdString();

    // A first start opens the welcome window.
    auto tree = readUntil(program, "heading", "Give your hands a break.");
    ASSERT_TRUE(tree);
    ASSERT_NE(tree->find("heading", "Give your hands a break."), nullptr) << tree->outline();
    EXPECT_NE(tree->find("label",
                  "Coding with AI means explaining things, at length, all day. That is a lot of typing, and finger "
                  "joints notice. Voxtide was built by a developer whose hands started to hurt: you talk, it types."),
        nullptr)
        << tree->outline();
    EXPECT_NE(tree->find("button", "Next"), nullptr) << tree->outline();
    EXPECT_TRUE(isInAWindow(*tree, "heading", "Give your hands a break.")) << tree->outline();

    // A second start opens the settings window in the running program.
    VoxtideProcess second(installation);
    EXPECT_TRUE(second.waitForCleanExit());
    tree = readUntil(program, "check box", "Sounds");
    ASSERT_TRUE(tree);
    const AccessibleNode* sounds = tree->find("check box", "Sounds");
    ASSERT_NE(sounds, nullptr) << tree->outline();
    EXPECT_NE(tree->find("frame", "Settings"), nullptr) << tree->outline();
    EXPECT_TRUE(isInAWindow(*tree, "check box", "Sounds")) << tree->outline();
    EXPECT_EQ(sounds->description, "Play a cue on start and finish.");
    EXPECT_TRUE(sounds->isChecked);
    EXPECT_NE(tree->find("check box", "Filter noise"), nullptr) << tree->outline();
    const AccessibleNode* shortcut = tree->find("combo box", "Shortcut");
    ASSERT_NE(shortcut, nullptr) << tree->outline();
    EXPECT_EQ(shortcut->childNames(), std::vector<QString>{"right Alt"});
    EXPECT_NE(tree->find("label", "Ready · Included with app (~75 MB)"), nullptr) << tree->outline();
}

} // namespace
