// Draws the settings window in both appearances and in each status of the model line, and keeps
// the pictures under the build folder (tests/settings/pictures/settings-<status>-light.png, -dark).
#include "tests/settings/SettingsFixture.h"

#include <QPainter>
#include <functional>

using namespace settingstest;

namespace {

// Pictures are drawn at twice the widget size, so any widget coordinate must be scaled by 2 to
// index image pixels.
constexpr qreal pictureScale = 2;

// One picture: the file name part, the selection to store, and an arrange step run before the view
// opens.
struct StatusPicture {
    QString name;
    const char* selectedModel;
    std::function<void(SettingsTest&)> arrange;
};

// Whether anything but the plain card surface lies in area.
bool drawsOnSurface(const QImage& image, const QRect& area, const QColor& surface)
{
    // Both edges of area are included, and area is in image pixels. The scan stops at the first
    // pixel that differs from surface, so only a blank card returns false.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) != surface)
                return true;
    return false;
}

using PicturesTest = SettingsTest;

TEST_F(PicturesTest, TheWindowInBothAppearancesAndEveryModelStatus)
{
    const auto publish = [](const char* status, std::optional<double> progress) {
        // Builds an arrange step that publishes a base-model download state with the given text
        // and progress.
        return [=](SettingsTest& test) { test.models.updateDownloadState("ggml-base", status, progress, false); };
    };
    const StatusPicture pictures[] = {
        {"ready-shipped", "tiny", [](SettingsTest& test) { test.shipTinyModel(); }},
        {"ready-downloaded", "base",
            [](SettingsTest& test) {
                modeltests::ModelTestEnvironment::writeFile(test.modelFile("ggml-base"), "");
                // 147'951'465 bytes rounds to 148.0 MB, so the ready line reads "148 MB".
                std::filesystem::resize_file(test.modelFile("ggml-base"), 147'951'465);
            }},
        {"needs-download", "base", [](SettingsTest&) {}},
        {"downloading", "base", publish("Downloading Model...", 0.42)},
        {"extracting", "base", publish("Extracting Encoder...", std::nullopt)},
        {"error", "base",
            [](SettingsTest& test) {
                test.models.handleDownloadError("ggml-base", std::nullopt,
                    DownloadError{"NSURLErrorDomain", -1009,
                        "The Internet connection appears to be offline, and this text is too long for one line."});
            }},
    };
    for (const StatusPicture& picture : pictures) {
        // Resets the base model's file and published state before each picture, so one status does
        // not carry into the next.
        std::filesystem::remove(modelFile("ggml-base"));
        models.clearDownloadState("ggml-base");
        for (const bool isDark : {false, true}) {
            platform.appearance().setDark(isDark);
            store().set("selectedModelName", picture.selectedModel);
            picture.arrange(*this);
            open();
            // Waits until the panel's status equals the one the manager computes and the size text
            // matches, so the picture is not taken mid-update.
            ASSERT_TRUE(testsupport::runEventLoopUntil([&] {
                const WhisperModelInfo& shown = model(picture.selectedModel);
                return panel().status() == models.displayStatus(shown)
                    && view->modelBlock()->sizeText(shown) == ModelStatusPanel::sizeText(shown, shown.diskSize());
            })) << picture.name.toStdString();
            view->adjustSize();
            QCoreApplication::processEvents();

            QImage image((QSizeF(view->size()) * pictureScale).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(pictureScale);
            image.fill(Qt::transparent);
            view->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
            // Image pixel (2, 2) is widget point (1, 1) at scale 2, just inside the window's
            // corner.
            EXPECT_EQ(image.pixelColor(2, 2), VoxtideTheme::canvas.resolved(isDark)) << "the canvas fills the window";
            // Maps the panel's origin into view coordinates, then scales both origin and size into
            // image pixels.
            const QRect panelArea(panel().mapTo(view.get(), QPoint(0, 0)) * pictureScale, panel().size() * pictureScale);
            EXPECT_TRUE(drawsOnSurface(image, panelArea, VoxtideTheme::surface.resolved(isDark)))
                << picture.name.toStdString() << ": the status line is drawn on the card";
            savePicture(image, "settings-" + picture.name + (isDark ? "-dark" : "-light"));
        }
    }
}

} // namespace
