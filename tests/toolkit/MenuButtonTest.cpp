/*
 * Checks the menu button. Its size follows the selected option's label. A press anywhere on the
 * pill opens a menu of every option placed just above the pill. Choosing an option emits activated
 * even when it is already selected, and no key opens the menu. The fixture keeps one button in a
 * window moved away from the screen origin, so global menu positions differ from local ones.
 */
#include "Voxtide/toolkit/VoxtideMenuButton.h"
#include "tests/toolkit/ToolkitFixture.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace toolkittest;

namespace {

// Only the first option has a separate menu label, so the menu and the button show different text
// for it.
const QList<VoxtideMenuOption> models{
    {"tiny", "Tiny", "Tiny (75 MB, downloaded)"},
    {"base", "Base", std::nullopt},
    {"small", "Small & fast", std::nullopt},
};

struct MenuButtonTest : ToolkitTest {
    QWidget window;
    // The button is a child of window, which owns it.
    VoxtideMenuButton* button = new VoxtideMenuButton(models, "base", false, &window);

    MenuButtonTest()
    {
        button->move(20, 30);
        window.move(100, 100);
        settle(window);
    }

    // Presses at point and answers the menu that opened.
    QMenu* pressAt(QPoint point)
    {
        // The menu is looked up right after the press. If it exists but is never exposed, nullptr
        // is returned and the caller's ASSERT fails.
        QTest::mousePress(button, Qt::LeftButton, {}, point);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu != nullptr && !QTest::qWaitForWindowExposed(menu))
            return nullptr;
        return menu;
    }
};

TEST_F(MenuButtonTest, ShowsTheSelectedOptionsLabelAndIsItsIdealSize)
{
    EXPECT_EQ(button->label(), "Base");
    const QFontMetricsF metrics(VoxtideTheme::bodyFont());
    const int label = int(std::ceil(metrics.horizontalAdvance("Base")));
    const QRect pill = button->pillRect();
    EXPECT_EQ(pill.height(), 28);
    // The pill width is the label, an 8 gap, 32 for the chevrons, and padding. A 30-wide label
    // gives a pill 74 to 82 wide.
    EXPECT_GE(pill.width(), label + 8 + 32 + 4) << "label, 8, chevrons and 16 each side";
    EXPECT_LE(pill.width(), label + 8 + 32 + 12);
    // Four extra points in each direction leave room for the focus ring's two-point band.
    EXPECT_EQ(button->size(), pill.size() + QSize(4, 4));

    button->setSelection("missing");
    EXPECT_EQ(button->label(), "");
    // An unmatched selection drops the label and its 8-point gap, yet the menu still lists all
    // three options.
    EXPECT_EQ(button->pillRect().width(), pill.width() - label - 8) << "only the chevrons on the pill";
    EXPECT_EQ(button->menuTitles().size(), 3);
}

TEST_F(MenuButtonTest, APressAnywhereOpensAMenuOfEveryOptionAboveTheTopEdge)
{
    const QRect pill = button->pillRect();
    for (const QPoint point : {pill.topLeft() + QPoint(1, 1), pill.center(), pill.bottomRight() - QPoint(1, 1)}) {
        QMenu* menu = pressAt(point);
        ASSERT_NE(menu, nullptr);
        QStringList titles;
        for (const QAction* action : menu->actions()) {
            titles.append(action->iconText());
            EXPECT_FALSE(action->isChecked());
            EXPECT_TRUE(action->shortcut().isEmpty());
        }
        EXPECT_EQ(titles, QStringList({"Tiny (75 MB, downloaded)", "Base", "Small & fast"}));
        // The menu's top-left sits 4 points above the pill's global top-left.
        EXPECT_EQ(menu->pos(), button->mapToGlobal(pill.topLeft()) - QPoint(0, 4));
        // Hiding the menu and processing events clears the popup before the next press.
        menu->hide();
        QCoreApplication::processEvents();
    }
}

TEST_F(MenuButtonTest, ChoosingStoresAndClosingStoresNothing)
{
    QSignalSpy stored(button, &VoxtideMenuButton::activated);
    QMenu* menu = pressAt(button->pillRect().center());
    ASSERT_NE(menu, nullptr);
    // Escape closes the menu without choosing an option.
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_EQ(stored.size(), 0);
    EXPECT_EQ(button->selection().toString(), "base");

    menu = pressAt(button->pillRect().center());
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[0]).center());
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0][0].toString(), "tiny");
    EXPECT_EQ(button->label(), "Tiny") << "the button shows the label, the menu the menu label";

    menu = pressAt(button->pillRect().center());
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[0]).center());
    ASSERT_EQ(stored.size(), 2) << "choosing the current value stores it again";
    // qWait(0) lets queued events run, so the menu has closed before the popup check.
    QTest::qWait(0);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(MenuButtonTest, TakesFocusButNoKeyOpensTheMenu)
{
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    button->setFocus();
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Down})
        QTest::keyClick(button, key);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // The button took focus through setFocus, so the ring shows in its top band.
    EXPECT_EQ(colorAt(render(*button), QPointF(button->width() / 2.0, 1)), VoxtideTheme::ink.resolved());
}

using MenuButtonLook = BothAppearances;

TEST_P(MenuButtonLook, TheChipIsASurfaceBoxInTheHairlinePill)
{
    VoxtideMenuButton chip({{"rightOption", "Right ⌥"}}, "rightOption", true);
    VoxtideMenuButton plain({{"rightOption", "Right ⌥"}}, "rightOption", false);
    settle(chip);
    settle(plain);
    const QFontMetricsF mono(VoxtideTheme::monoFont());
    const QRect pill = chip.pillRect();
    // The chip is the mono label plus 16 of padding.
    const qreal chipWidth = std::ceil(mono.horizontalAdvance("Right ⌥")) + 16;
    EXPECT_GE(pill.width(), chipWidth + 8 + 32);

    const QImage image = render(chip);
    // Eight points in, left of the chip, is still the pill's hairline fill.
    EXPECT_EQ(colorAt(image, QPointF(pill.left() + 8, pill.center().y())), VoxtideTheme::hairline.resolved());
    const QPointF chipPadding(pill.left() + 20, pill.center().y()); // inside the chip, left of its text
    EXPECT_EQ(colorAt(image, chipPadding), VoxtideTheme::surface.resolved());
    // Without a chip the same band above the text is the pill's own fill.
    const QPointF aboveText(plain.pillRect().left() + 20, plain.pillRect().top() + 3);
    EXPECT_EQ(colorAt(render(plain), aboveText), VoxtideTheme::hairline.resolved()) << "no chip";
}

INSTANTIATE_TEST_SUITE_P(Appearances, MenuButtonLook, testing::Bool(), appearanceName);

} // namespace
