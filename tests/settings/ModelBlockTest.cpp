/*
 * Tests the model block of the settings view: the model menu, the status line beneath it, and the
 * delete alert. Each test builds its world through SettingsTest's fake platform, settings store
 * and loopback HTTP server. It then acts by clicking, or by publishing download state straight to
 * the ModelManager. Download updates arrive asynchronously, so most checks spin the event loop
 * until the panel reaches the expected status kind and texts, rather than checking once. The
 * fixture adds a progress-bar lookup and a helper that answers the delete alert.
 */
#include "Voxtide/models/DownloadSession.h"
#include "Voxtide/toolkit/VoxtideFocusRing.h"
#include "tests/settings/SettingsFixture.h"

#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

using namespace settingstest;
using namespace std::chrono_literals;
using Case = ModelDisplayStatus::Case;
using testsupport::HttpResponse;
using testsupport::runEventLoopUntil;

namespace {

// 4 << 20 is 4'194'304 bytes, which the ready line and the menu show as "4.2 MB".
constexpr qint64 modelBytes = 4 << 20;

// A model file that takes a few seconds to arrive, so the test can watch and act meanwhile.
HttpResponse slowModel()
{
    // The 4 MiB body goes out in 64 KiB pieces, one every 20 ms. That is 64 pieces, about 1.3
    // seconds, which is long enough to see progress before the panel turns ready.
    return HttpResponse{.body = SettingsTest::modelBody(modelBytes), .pieceDelay = 20ms, .pieceSize = 64 << 10};
}

struct ModelBlockTest : SettingsTest {
    // findChild gives null while the panel holds no progress bar, so a wait that may start before
    // the bar exists checks for null first.
    QProgressBar* bar() const { return panel().findChild<QProgressBar*>(); }

    // Answers the delete alert with the button of that title.
    void answerAlert(const QString& title)
    {
        // ASSERT_NE in this void helper ends it early when no alert is up. Only the button whose
        // text matches is clicked, and processEvents lets the view act on the answer before the
        // caller checks.
        QMessageBox* alert = view->deleteAlert();
        ASSERT_NE(alert, nullptr);
        for (QAbstractButton* choice : alert->buttons())
            if (choice->text() == title)
                choice->click();
        QCoreApplication::processEvents();
    }
};

// With the shipped tiny file present, the panel reports it as included with the app, using its
// catalogue size. It offers no Delete button.
TEST_F(ModelBlockTest, AFreshInstallationShowsTheShippedModelReady)
{
    shipTinyModel();
    open();
    EXPECT_EQ(modelMenu().label(), "Tiny (Bundled)");
    EXPECT_EQ(modelMenu().menuTitles(), QStringList({"Tiny (Bundled) (~75 MB)", "Base (~190 MB)", "Small (~595 MB)",
                                            "Medium (~1.9 GB)", "Large v3 (~3.7 GB)"}));
    EXPECT_EQ(panelTexts(), QStringList({"Ready · Included with app (~75 MB)"}));
    EXPECT_EQ(button(panel(), "Delete"), nullptr);
}

// Without shipTinyModel the bundled model is missing, so the same menu entry shows the download
// line instead.
TEST_F(ModelBlockTest, AMissingShippedModelShowsTheDownloadLineAndDownloadsIntoTheUsersCache)
{
    open();
    EXPECT_EQ(modelMenu().label(), "Tiny (Bundled)");
    EXPECT_EQ(panelTexts(), QStringList({"Requires ~75 MB disk space", "Download"}));
    // Held halfway until the progress has been seen: the whole model would take a moment only.
    server.serve("/ggml-tiny.bin", HttpResponse{.body = shippedModel, .holdAfter = shippedModel.size() / 2, .pieceSize = 64 << 10});
    click(button(panel(), "Download"));
    ASSERT_EQ(panel().status()->kind(), Case::downloading);
    ASSERT_TRUE(runEventLoopUntil([&] { return bar() != nullptr && bar()->value() > 0; }));
    EXPECT_EQ(panelTexts().at(0), "Downloading Model...");
    EXPECT_NE(button(panel(), "Cancel download"), nullptr);
    server.resume();
    ASSERT_TRUE(waitForPanel(Case::ready));
    EXPECT_TRUE(runEventLoopUntil([&] { return panelTexts() == QStringList({"Ready · Included with app (~75 MB)"}); }))
        << panelTexts().join(" | ").toStdString();
    // The fetched file lands in the shipped-model cache rather than the models folder, byte for
    // byte as served.
    EXPECT_EQ(modeltests::ModelTestEnvironment::readFile(environment.shippedModelCache() / "ggml-tiny.bin"), shippedModel.toStdString());
}

TEST_F(ModelBlockTest, PickingAModelNotOnDiskDownloadsItWithProgressUntilReady)
{
    server.serve("/ggml-base.bin", slowModel());
    open();
    // Index 1 is Base. Picking it stores "base" and starts a download at once, with no Download
    // click.
    choose(modelMenu(), 1);
    EXPECT_EQ(store().string("selectedModelName"), "base");
    EXPECT_EQ(modelMenu().label(), "Base");
    ASSERT_EQ(panel().status()->kind(), Case::downloading) << "the download starts at once";
    ASSERT_TRUE(runEventLoopUntil([&] { return bar()->value() > 0; }));
    const QStringList texts = panelTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], "Downloading Model...");
    EXPECT_TRUE(texts[1].endsWith('%'));
    // A maximum of progressSteps, rather than 0, means the bar shows real progress.
    EXPECT_EQ(bar()->maximum(), ModelStatusPanel::progressSteps) << "a determinate bar";
    EXPECT_NE(button(panel(), "Cancel download"), nullptr);

    ASSERT_TRUE(waitForPanel(Case::ready));
    // Once downloaded, the texts switch from the catalogue estimate (~190 MB) to the size found on
    // disk (4.2 MB).
    EXPECT_TRUE(runEventLoopUntil([&] { return panelTexts() == QStringList({"Ready · 4.2 MB on disk", "Delete"}); }))
        << panelTexts().join(" | ").toStdString();
    EXPECT_EQ(modelMenu().menuTitles().at(1), "Base (4.2 MB · Downloaded)");
}

TEST_F(ModelBlockTest, ADownloadGoesOnWhenTheWindowClosesAndShowsAgainWhenItReopens)
{
    server.serve("/ggml-base.bin", slowModel());
    open();
    choose(modelMenu(), 1);
    // Destroying the view leaves the transfer running in the ModelManager, so progress is read
    // from the manager directly.
    view.reset();
    ASSERT_TRUE(runEventLoopUntil([&] { return models.downloadProgress().value("ggml-base") > 0; }));
    open();
    // A freshly opened view picks up the manager's ongoing download without any new action.
    EXPECT_EQ(panel().status()->kind(), Case::downloading);
    EXPECT_EQ(panelTexts().at(0), "Downloading Model...");
    EXPECT_TRUE(waitForPanel(Case::ready));
}

TEST_F(ModelBlockTest, CancelReturnsToNeedsDownload)
{
    server.serve("/ggml-base.bin", slowModel());
    store().set("selectedModelName", "base");
    open();
    EXPECT_EQ(panelTexts(), QStringList({"Requires ~190 MB disk space", "Download"}));
    click(button(panel(), "Download"));
    ASSERT_EQ(panel().status()->kind(), Case::downloading);
    click(button(panel(), "Cancel download"));
    // Cancel changes the status synchronously; only the transfer's cleanup happens later.
    EXPECT_EQ(panel().status()->kind(), Case::needsDownload);
    // The transfer's session goes once its thread has ended: what the transfer reported on its way
    // out is queued for the GUI thread by then.
    ASSERT_TRUE(runEventLoopUntil([&] { return models.findChildren<DownloadSession*>().isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(panelTexts(), QStringList({"Requires ~190 MB disk space", "Download"})) << "no message after a cancel";
    // The partial file is removed on cancel.
    EXPECT_FALSE(std::filesystem::exists(modelFile("ggml-base")));
}

TEST_F(ModelBlockTest, AFailureShowsItsTextWithRetryAndRetryDownloadsAgain)
{
    // The server serves no path for the small model, so the download fails with a 404 and the
    // panel shows the error text with Retry.
    store().set("selectedModelName", "small");
    open();
    click(button(panel(), "Download"));
    ASSERT_TRUE(waitForPanel(Case::error));
    EXPECT_EQ(panelTexts(), QStringList({"Server error: HTTP 404", "Retry"}));

    server.serve("/ggml-small.bin", HttpResponse{.body = modelBody(1000)});
    SettingsButton* retry = button(panel(), "Retry");
    ASSERT_NE(retry, nullptr);
    // x = 1 is at the button's left edge, outside its title rect, so this click is ignored.
    QTest::mouseClick(retry, Qt::LeftButton, {}, QPoint(1, retry->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(panel().status()->kind(), Case::error) << "only the title takes the click";
    click(retry);
    EXPECT_TRUE(waitForPanel(Case::ready));
    EXPECT_TRUE(models.downloadErrors().isEmpty());
}

TEST_F(ModelBlockTest, EveryPublishedDownloadStateShowsAtOnce)
{
    store().set("selectedModelName", "base");
    open();
    struct Step {
        QString status;
        std::optional<double> progress;
        QStringList texts;
        int barMaximum;
        int barValue;
    };
    // Each progress fraction is multiplied by the bar's steps: 0.999 gives 9990 and 1.0 gives
    // 10000. With no progress the bar's maximum is 0, an indeterminate bar. Its value is then not
    // checked, which barValue -1 marks.
    const Step steps[] = {
        {"Downloading Model...", 0.0, {"Downloading Model...", "0%"}, ModelStatusPanel::progressSteps, 0},
        {"Downloading Model...", 0.999, {"Downloading Model...", "99%"}, ModelStatusPanel::progressSteps, 9990},
        {"Downloading Encoder...", 1.0, {"Downloading Encoder...", "100%"}, ModelStatusPanel::progressSteps, 10000},
        {"Extracting Encoder...", std::nullopt, {"Extracting Encoder..."}, 0, -1},
    };
    for (const Step& step : steps) {
        models.updateDownloadState("ggml-base", step.status, step.progress, false);
        ASSERT_TRUE(runEventLoopUntil([&] { return panelTexts() == step.texts; })) << step.status.toStdString();
        EXPECT_EQ(bar()->maximum(), step.barMaximum);
        if (step.barValue >= 0) {
            EXPECT_EQ(bar()->value(), step.barValue);
        }
    }
    // Clearing the published state with no file on disk falls back to needsDownload.
    models.clearDownloadState("ggml-base");
    EXPECT_TRUE(runEventLoopUntil([&] { return panel().status()->kind() == Case::needsDownload; }));
}

TEST_F(ModelBlockTest, DeletingAsksFirstAndCancelKeepsTheFiles)
{
    // The empty file is grown to 150'000'000 bytes, so the size on disk reads "150 MB" in the
    // panel, the menu and the alert.
    modeltests::ModelTestEnvironment::writeFile(modelFile("ggml-base"), "");
    std::filesystem::resize_file(modelFile("ggml-base"), 150'000'000);
    store().set("selectedModelName", "base");
    open();
    ASSERT_TRUE(runEventLoopUntil([&] { return panelTexts() == QStringList({"Ready · 150 MB on disk", "Delete"}); }))
        << panelTexts().join(" | ").toStdString();
    EXPECT_EQ(modelMenu().menuTitles().at(1), "Base (150 MB · Downloaded)");

    click(button(panel(), "Delete"));
    ASSERT_TRUE(view->showingDeleteAlert());
    EXPECT_EQ(view->modelToDelete()->name, "base");
    QMessageBox* alert = view->deleteAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), "Delete Base Model?");
    EXPECT_EQ(alert->informativeText(), "This will delete the downloaded model files and free 150 MB of disk space.");
    QMap<QString, QMessageBox::ButtonRole> choices;
    for (QAbstractButton* choice : alert->buttons())
        choices.insert(choice->text(), alert->buttonRole(choice));
    EXPECT_EQ(choices, (QMap<QString, QMessageBox::ButtonRole>{{"Delete", QMessageBox::DestructiveRole},
                           {"Cancel", QMessageBox::RejectRole}}));
    // Cancel is the default button, so pressing Return in the alert keeps the files.
    EXPECT_EQ(alert->defaultButton()->text(), "Cancel");

    answerAlert("Cancel");
    EXPECT_FALSE(view->showingDeleteAlert());
    EXPECT_TRUE(std::filesystem::exists(modelFile("ggml-base")));
    EXPECT_EQ(panel().status()->kind(), Case::ready);

    click(button(panel(), "Delete"));
    answerAlert("Delete");
    EXPECT_FALSE(view->showingDeleteAlert());
    EXPECT_FALSE(std::filesystem::exists(modelFile("ggml-base")));
    EXPECT_TRUE(runEventLoopUntil([&] { return panelTexts() == QStringList({"Requires ~190 MB disk space", "Download"}); }));
    EXPECT_TRUE(runEventLoopUntil([&] { return modelMenu().menuTitles().at(1) == "Base (~190 MB)"; }));
    EXPECT_EQ(store().string("selectedModelName"), "base") << "deleting does not change the selection";
}

// "huge" matches no catalogue entry. The menu then shows no label, and the panel falls back to the
// first model, tiny.
TEST_F(ModelBlockTest, ASelectionOutsideTheCatalogueShowsTheFirstModelsStatus)
{
    store().set("selectedModelName", "huge");
    shipTinyModel();
    open();
    EXPECT_EQ(modelMenu().label(), "");
    EXPECT_EQ(modelMenu().menuTitles().size(), 5);
    EXPECT_EQ(panel().model()->name, "tiny");
    EXPECT_EQ(panelTexts(), QStringList({"Ready · Included with app (~75 MB)"}));
}

TEST_F(ModelBlockTest, TheDownloadButtonTakesFocusAndTheSmallButtonsDoNot)
{
    store().set("selectedModelName", "base");
    open();
    SettingsButton* download = button(panel(), "Download");
    ASSERT_NE(download, nullptr);
    // The Download button sits inside a focus ring and can take focus. The Cancel download button,
    // checked below, cannot.
    EXPECT_NE(qobject_cast<VoxtideFocusRing*>(download->parentWidget()), nullptr);
    EXPECT_NE(download->focusPolicy(), Qt::NoFocus);
    // Publishing progress directly makes the panel show Cancel download without a real transfer.
    models.updateDownloadState("ggml-base", "Downloading Model...", 0.5, false);
    ASSERT_TRUE(runEventLoopUntil([&] { return button(panel(), "Cancel download") != nullptr; }));
    EXPECT_EQ(button(panel(), "Cancel download")->focusPolicy(), Qt::NoFocus);
}

} // namespace
