// The settings and welcome windows as a screen reader reads them over AT-SPI: every control named
// by its row and described by its description, every drawn text there with its words.
#include "Voxtide/settings/welcome/WelcomeWhereIllustration.h"
#include "Voxtide/toolkit/VoxtideSegmentedControl.h"
#include "tests/settings/SettingsFixture.h"
#include "tests/settings/welcome/WelcomeFixture.h"
#include "tests/support/AccessibleTree.h"
#include "tests/support/EventLoop.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <algorithm>
#include <functional>

namespace {

using testsupport::AccessibleNode;

// The tree once it holds an element of role and name.
std::optional<AccessibleNode> treeWith(const QString& role, const QString& name)
{
    // The condition asks that the tree contain the element, so a tree is returned only once it
    // does; an empty optional is what the tests treat as never reaching it.
    return testsupport::readOwnAccessibleTree(
        [&](const AccessibleNode& tree) { return tree.find(role, name) != nullptr; });
}

// Runs the settings fixture's windows under the names of this file's tests.
struct AccessibleSettingsTest : settingstest::SettingsTest {};

TEST_F(AccessibleSettingsTest, EveryControlIsNamedByItsRowAndEveryTextIsThere)
{
    // Accessibility not granted, so its row shows the Open System Settings look, checked near the
    // end.
    setAccessibility(false);
    // With the tiny model shipped, the model status line starts with "Ready · ".
    shipTinyModel();
    open();
    // Waits for the Sounds check box as a sign that the settings window has reached the tree.
    const auto tree = treeWith("check box", "Sounds");
    ASSERT_TRUE(tree);
    // The outline of the whole tree is printed with any failure below.
    SCOPED_TRACE(tree->outline());

    struct Toggle {
        QString name;
        QString description;
        bool isOn;
    };
    // The four toggles with their default states; only CLI mode starts off.
    for (const Toggle& toggle : {
             Toggle{"Only in text fields", "Ignore the shortcut when the cursor isn't in one.", true},
             Toggle{"Sounds", "Play a cue on start and finish.", true},
             Toggle{"Filter noise", "Drop clicks, music and words nobody said.", true},
             Toggle{"CLI mode", "Always format output for terminals (strip trailing period, append space).", false},
         }) {
        const AccessibleNode* box = tree->find("check box", toggle.name);
        ASSERT_NE(box, nullptr) << toggle.name.toStdString();
        EXPECT_EQ(box->description, toggle.description);
        EXPECT_EQ(box->isChecked, toggle.isOn) << toggle.name.toStdString();
    }
    // Exactly four check boxes, so no other control is read as one.
    EXPECT_EQ(tree->findAll("check box").size(), 4U);

    // The cards are groups named by their captions, which are there as texts too.
    for (const QString card : {"Shortcut", "Audio", "Permissions"}) {
        // Each card reads as a panel named by its caption, with the caption's label as its first
        // child.
        const AccessibleNode* group = tree->find("panel", card);
        ASSERT_NE(group, nullptr) << card.toStdString();
        ASSERT_FALSE(group->children.empty());
        EXPECT_EQ(group->children.front().role, "label");
        EXPECT_EQ(group->children.front().name, card);
    }
    // Every text drawn in the window, captions and descriptions alike, must also be present as a
    // label.
    for (const QString text : {"Shortcut", "The key that starts dictation.", "Mode",
             "Tap once to start, tap again to finish.", "Only in text fields", "Sounds",
             "Play a cue on start and finish.", "Filter noise", "CLI mode", "Whisper model",
             "Runs on this computer.", "Accessibility", "Lets Voxtide find the text field and paste into it."})
        EXPECT_NE(tree->find("label", text), nullptr) << text.toStdString();

    const AccessibleNode* shortcut = tree->find("combo box", "Shortcut");
    ASSERT_NE(shortcut, nullptr);
    EXPECT_EQ(shortcut->description, "The key that starts dictation.");
    // The combo box's only child is its current choice, right Alt by default.
    EXPECT_EQ(shortcut->childNames(), std::vector<QString>{"right Alt"});
    const AccessibleNode* model = tree->find("combo box", "Whisper model");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->description, "Runs on this computer.");
    // The model combo box shows the label of the model menu's current entry.
    EXPECT_EQ(model->childNames(), std::vector<QString>{modelMenu().label()});

    // The segmented control reads as a panel described by the current mode's hint; in toggle mode
    // the second segment, Toggle, is the checked one.
    const AccessibleNode* mode = tree->find("panel", "Mode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->description, "Tap once to start, tap again to finish.");
    ASSERT_EQ(mode->childNames(), (std::vector<QString>{"Hold", "Toggle"}));
    EXPECT_EQ(mode->children[0].role, "radio button");
    EXPECT_FALSE(mode->children[0].isChecked);
    EXPECT_TRUE(mode->children[1].isChecked);

    // The model's status line reads as it is drawn.
    const auto* line = panel().findChild<SymbolLabel*>();
    // The text is taken from the widget and then looked up, so the check holds whatever the size
    // text after "Ready · " is.
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->shownText().startsWith("Ready · ")) << line->shownText().toStdString();
    EXPECT_NE(tree->find("label", line->shownText()), nullptr);

    // Of the Accessibility row's three looks only the one shown is read.
    const AccessibleNode* access = tree->find("filler", "Accessibility");
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->description, "Lets Voxtide find the text field and paste into it.");
    // Only the look that is shown is in the tree; the Fix Broken Permissions and Granted looks
    // must be absent from it, not just hidden.
    EXPECT_NE(access->find("button", "Open System Settings"), nullptr);
    EXPECT_EQ(access->find("button", "Fix Broken Permissions"), nullptr);
    EXPECT_EQ(access->find("label", "Granted"), nullptr);
}

TEST_F(AccessibleSettingsTest, ATextThatChangesIsReadAnew)
{
    // Accessibility granted, so the row's Granted look is expected instead of the button.
    setAccessibility(true);
    open();
    // The mode is changed through the view and the key through the store after the window is open,
    // so both have to reach the tree without reopening it.
    view->setTriggerMode(TriggerMode::hold);
    store().set("triggerKey", "cmdShiftR");
    // Waits for the hold hint, which shows that the mode change has been read.
    const auto tree = treeWith("label", "Hold the key while you talk.");
    ASSERT_TRUE(tree);
    SCOPED_TRACE(tree->outline());
    const AccessibleNode* mode = tree->find("panel", "Mode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->description, "Hold the key while you talk.");
    ASSERT_EQ(mode->children.size(), 2U);
    EXPECT_TRUE(mode->children[0].isChecked);
    EXPECT_FALSE(mode->children[1].isChecked);
    const AccessibleNode* shortcut = tree->find("combo box", "Shortcut");
    ASSERT_NE(shortcut, nullptr);
    // The cmdShiftR key is shown as Super+Shift+R.
    EXPECT_EQ(shortcut->childNames(), std::vector<QString>{"Super+Shift+R"});
    EXPECT_NE(tree->find("label", "Granted"), nullptr);
    EXPECT_EQ(tree->find("button", "Open System Settings"), nullptr);
}

TEST_F(AccessibleSettingsTest, EveryModelStatusLineReadsAsItIsDrawn)
{
    using Case = ModelDisplayStatus::Case;
    shipTinyModel();
    struct Line {
        const char* model;
        std::function<void()> reach;
        std::vector<std::pair<QString, QString>> elements; // role and name, besides the drawn texts
    };
    // Four status lines on one window: the shipped tiny model shows Ready, the base model not yet
    // downloaded shows Download, a base download set to 42% shows progress and Cancel, and a
    // download of small, waited on until the panel shows its error case, shows Retry.
    for (const Line& line : std::vector<Line>{
             {"tiny", [] {}, {{"label", "Ready · Included with app (~75 MB)"}}},
             {"base", [] {}, {{"button", "Download"}}},
             {"base", [this] { models.updateDownloadState("ggml-base", "Downloading Model...", 0.42, false); },
                 {{"label", "42%"}, {"button", "Cancel download"}}},
             {"small",
                 [this] {
                     models.downloadModel(model("small"));
                     // ASSERT_TRUE returns only from this lambda, so on failure the loop goes on
                     // and the checks that follow fail instead.
                     ASSERT_TRUE(waitForPanel(Case::error));
                 },
                 {{"button", "Retry"}}},
         }) {
        // The model is chosen through the store, and the open window has to follow it.
        store().set("selectedModelName", line.model);
        // The window is opened on the first line only; later lines change the selection on the
        // window already open.
        if (!view)
            open();
        line.reach();
        const QStringList drawn = panelTexts();
        ASSERT_FALSE(drawn.isEmpty());
        // Waits on the last listed element, the one that belongs to this line only, so the tree
        // left from the previous line is not taken.
        const auto tree = treeWith(line.elements.back().first, line.elements.back().second);
        ASSERT_TRUE(tree) << line.model;
        SCOPED_TRACE(tree->outline());
        // A drawn text may be read either as a label or as a button's name.
        for (const QString& text : drawn)
            EXPECT_TRUE(tree->find("label", text) != nullptr || tree->find("button", text) != nullptr)
                << text.toStdString();
        for (const auto& [role, name] : line.elements)
            EXPECT_NE(tree->find(role, name), nullptr) << role.toStdString() << " " << name.toStdString();
    }
}

// What the widgets told assistive technologies while a test's recorder was on: each event's kind
// and the role and name of the element it was about, read when it was sent.
struct ToldChange {
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
    // Defaulted equality lets std::ranges::find compare recorded events with the expected ones.
    bool operator==(const ToldChange&) const = default;
};
// Kept at namespace scope because an update handler is a plain function pointer with no room for
// context.
std::vector<ToldChange> toldChanges;

void recordChange(QAccessibleEvent* event)
{
    // Events that name no element are skipped; the name is read while the event is being sent.
    if (QAccessibleInterface* element = event->accessibleInterface())
        toldChanges.push_back({event->type(), element->role(), element->text(QAccessible::Name)});
}

TEST_F(AccessibleSettingsTest, ScreenReadersAreToldWhenATextOrASelectionChanges)
{
    open();
    // Qt tells assistive technologies nothing until its bridge to the session's accessibility bus
    // is on, which happens a moment after the application starts, once that bus answers.
    ASSERT_TRUE(testsupport::runEventLoopUntil([] { return QAccessible::isActive(); }));
    // Clears what an earlier test recorded.
    toldChanges.clear();
    // installUpdateHandler returns the handler it replaces, Qt's bridge, which is put back right
    // after; in between, events go only to the recorder.
    const QAccessible::UpdateHandler bridge = QAccessible::installUpdateHandler(recordChange);
    view->setTriggerMode(TriggerMode::hold);
    view->setTriggerKey(TriggerKey::cmdShiftR);
    QAccessible::installUpdateHandler(bridge);

    // Order is not checked; each expected event only has to be somewhere among those recorded.
    for (const ToldChange& change : {
             ToldChange{QAccessible::NameChanged, QAccessible::StaticText, "Hold the key while you talk."},
             ToldChange{QAccessible::StateChanged, QAccessible::RadioButton, "Hold"},
             ToldChange{QAccessible::StateChanged, QAccessible::RadioButton, "Toggle"},
             ToldChange{QAccessible::NameChanged, QAccessible::StaticText, "Super+Shift+R"},
         })
        EXPECT_NE(std::ranges::find(toldChanges, change), toldChanges.end()) << change.name.toStdString();
}

TEST_F(AccessibleSettingsTest, TheMenuButtonsActionOpensItsMenu)
{
    open();
    QAccessibleInterface* shortcut = QAccessible::queryAccessibleInterface(view->triggerKeyMenu());
    ASSERT_NE(shortcut, nullptr);
    ASSERT_NE(shortcut->actionInterface(), nullptr);
    // showMenuAction is the action a screen reader invokes; the menu it opens must then be the
    // active popup.
    shortcut->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (const QAction* item : menu->actions())
        titles.append(item->text());
    // The four key choices, in menu order.
    EXPECT_EQ(titles, (QStringList{"right Alt", "Fn", "right Super", "Super+Shift+R"}));
    // Closed so the popup does not stay open into later tests.
    menu->close();
}

TEST_F(AccessibleSettingsTest, PressingASegmentChoosesItsMode)
{
    open();
    QAccessibleInterface* control = QAccessible::queryAccessibleInterface(view->modeControl());
    ASSERT_NE(control, nullptr);
    // Child 0 is the Hold segment.
    QAccessibleInterface* hold = control->child(0);
    ASSERT_NE(hold, nullptr);
    ASSERT_NE(hold->actionInterface(), nullptr);
    hold->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Pressing the segment through accessibility stores the mode just as a click would.
    EXPECT_EQ(store().string("triggerMode"), "hold");
    EXPECT_TRUE(hold->state().checked);
    EXPECT_FALSE(control->child(1)->state().checked);
}

// Runs the welcome fixture's views under the names of this file's tests.
struct AccessibleWelcomeTest : welcometest::WelcomeTest {};

TEST_F(AccessibleWelcomeTest, EveryPageReadsItsTitleBodyAndControls)
{
    // Microphone access not yet asked for and accessibility not granted, so the permissions page
    // shows an Allow button.
    setPermissions(welcometest::Status::notDetermined, false);
    const auto view = makeView();

    struct Page {
        WelcomeStepKind step;
        std::vector<std::pair<QString, QString>> elements; // role and name
    };
    for (const Page& page : {
             Page{WelcomeStepKind::why, {{"label", "Step 1 of 5"}, {"button", "Next"}}},
             Page{WelcomeStepKind::whereStep,
                 {{"button", "Back"}, {"label", "Settings…"}, {"label", "Show welcome"}, {"label", "Quit Voxtide"}}},
             Page{WelcomeStepKind::how,
                 {{"radio button", "Hold"}, {"radio button", "Toggle"}, {"label", "right Alt"}, {"label", "mic"},
                     {"label", "key"}}},
             Page{WelcomeStepKind::permissions,
                 {{"label", "Microphone"}, {"label", "So Voxtide can hear you. Transcription runs on this computer."},
                     {"button", "Allow"}, {"label", "Accessibility"},
                     {"label", "So it can find the text field and paste into it."}}},
             Page{WelcomeStepKind::tryIt, {{"text", "Your words land here"}, {"button", "Skip"}}},
         }) {
        goTo(*view, page.step);
        const QString title = view->stepTitle();
        // Each page's title reads as a heading, and waiting for it shows that the page has reached
        // the tree.
        const auto tree = treeWith("heading", title);
        ASSERT_TRUE(tree) << title.toStdString();
        SCOPED_TRACE(tree->outline());
        EXPECT_NE(tree->find("label", view->stepBody()), nullptr);
        for (const auto& [role, name] : page.elements)
            EXPECT_NE(tree->find(role, name), nullptr) << role.toStdString() << " " << name.toStdString();
        if (page.step == WelcomeStepKind::whereStep) {
            const auto* where = qobject_cast<WelcomeWhereIllustration*>(view->illustration());
            ASSERT_NE(where, nullptr);
            // The illustration's clock text is taken from the widget because it is not fixed in
            // this table.
            EXPECT_NE(tree->find("label", where->clockText()), nullptr);
        }
        if (page.step == WelcomeStepKind::permissions) {
            const AccessibleNode* allow = tree->find("button", "Allow");
            ASSERT_NE(allow, nullptr);
            // The Allow button is described by its row's explanation.
            EXPECT_EQ(allow->description, "So Voxtide can hear you. Transcription runs on this computer.");
        }
        if (page.step == WelcomeStepKind::how) {
            const AccessibleNode* hold = tree->find("radio button", "Hold");
            const AccessibleNode* toggle = tree->find("radio button", "Toggle");
            ASSERT_TRUE(hold != nullptr && toggle != nullptr);
            EXPECT_FALSE(hold->isChecked);
            // Toggle is the mode checked by default.
            EXPECT_TRUE(toggle->isChecked);
        }
        if (page.step == WelcomeStepKind::why) {
            // The blank keys are one picture.
            const auto images = tree->findAll("image");
            ASSERT_EQ(images.size(), 1U);
            // The blank keys read as a single image with no children, not as separate keys.
            EXPECT_TRUE(images.front()->children.empty());
        }
        if (page.step == WelcomeStepKind::permissions) {
            // Set after the permissions page's checks, so the page that follows in the loop,
            // tryIt, is shown with both permissions authorized.
            setPermissions(welcometest::Status::authorized, true);
            view->refreshPermissions();
        }
    }
}

} // namespace
