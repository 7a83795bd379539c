// Dictated text pasted into the welcome's "Try it" field: a window of this program's own on the
// session's X server, which reads the clipboard inside the process.
#include "Voxtide/engine/TextInjector.h"
#include "Voxtide/platform/linux/LinuxPlatform.h"
#include "Voxtide/settings/welcome/WelcomeTryItIllustration.h"
#include "Voxtide/settings/welcome/WelcomeView.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TemporaryUserDefaults.h"
#include "tests/support/TextFieldProcess.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::Optional;
using testsupport::runEventLoopUntil;
using Formats = testsupport::TextFieldProcess::Formats;

namespace {

const QString dictatedText = QStringLiteral("Grüße, 世界: Hello world.");
const Formats usersClipboard {{QStringLiteral("text/plain"), QByteArray("the user's own")}};

// Another program holds the user's clipboard; the welcome shows its last step, the field focused.
struct WelcomeTryItPasteTest : testing::Test {
    void SetUp() override
    {
        ASSERT_EQ(platform::LinuxPlatform::install(), std::nullopt);
        ASSERT_TRUE(owner.start(false));
        ASSERT_TRUE(owner.setClipboard(usersClipboard));
        view = std::make_unique<WelcomeView>([] { });
        view->show();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        while (view->currentStep() != WelcomeStepKind::tryIt && view->primaryButton()->isEnabled())
            view->primaryButton()->click();
        ASSERT_EQ(view->currentStep(), WelcomeStepKind::tryIt);
        field = qobject_cast<WelcomeTryItIllustration*>(view->illustration())->editor();
        ASSERT_TRUE(runEventLoopUntil([&] { return field->hasFocus(); }));
    }

    testsupport::TemporaryUserDefaults defaults;
    testsupport::TextFieldProcess owner;
    std::unique_ptr<WelcomeView> view;
    QPlainTextEdit* field = nullptr;
};

} // namespace

// No request for the text reaches the X server: the paste counts as read once its keys have
// arrived, and the restore does not wait for its limit.
TEST_F(WelcomeTryItPasteTest, TheUsersClipboardComesBackOnceTheKeysHaveArrived)
{
    bool done = false;
    QElapsedTimer sincePaste;
    sincePaste.start();
    TextInjector::shared().pasteText(dictatedText.toStdString(), [&] { done = true; });
    ASSERT_TRUE(runEventLoopUntil([&] { return done; }));
    EXPECT_LT(sincePaste.durationElapsed(), TextInjector::fetchWaitLimit);
    EXPECT_EQ(field->toPlainText(), dictatedText);
    EXPECT_THAT(owner.clipboard(), Optional(usersClipboard));
}

// The user copies in the field while the restore waits: the copy, made inside this program, which
// still owns the clipboard, stays.
TEST_F(WelcomeTryItPasteTest, ACopyMadeInTheFieldMeanwhileStays)
{
    field->setPlainText(QStringLiteral("typed by hand"));
    bool done = false;
    TextInjector::shared().pasteText(dictatedText.toStdString(), [&] { done = true; });
    // Before the paste keys arrive: the paste then brings the copy, as it would from any program.
    field->selectAll();
    field->copy();
    ASSERT_TRUE(runEventLoopUntil([&] { return done; }));
    // The field offers rich text besides.
    EXPECT_THAT(owner.clipboard(), Optional(testing::Contains(std::pair {QStringLiteral("text/plain"), QByteArray("typed by hand")})));
}
