// What each welcome step shows: texts with the key and the mode filled in, the illustrations and
// their controls, and pictures of every page in both appearances.
#include "Voxtide/settings/welcome/WelcomeGrantedBadge.h"
#include "Voxtide/settings/welcome/WelcomeHowIllustration.h"
#include "Voxtide/settings/welcome/WelcomeLegendKeycap.h"
#include "Voxtide/settings/welcome/WelcomeModeTimeline.h"
#include "Voxtide/settings/welcome/WelcomePermissionsIllustration.h"
#include "Voxtide/settings/welcome/WelcomeText.h"
#include "Voxtide/settings/welcome/WelcomeTryItIllustration.h"
#include "Voxtide/settings/welcome/WelcomeWhereIllustration.h"
#include "Voxtide/toolkit/VoxtideRow.h"
#include "Voxtide/toolkit/VoxtideSegmentedControl.h"
#include "Voxtide/toolkit/VoxtideTheme.h"
#include "tests/settings/welcome/WelcomeFixture.h"
#include "tests/support/EventLoop.h"

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <climits>
#include <optional>

namespace {

using namespace welcometest;
using enum WelcomeStepKind;

// Pictures are drawn at twice the widget size: a 100 by 50 widget gives a 200 by 100 image with a
// device pixel ratio of 2.
constexpr qreal pictureScale = 2;

template <class Page>
Page* page(const WelcomeView& view)
{
    // gtest's ASSERT cannot be used in a function that returns a value, so a mismatch is recorded
    // with EXPECT and the null pointer is returned as it is.
    auto* shown = qobject_cast<Page*>(view.illustration());
    EXPECT_NE(shown, nullptr);
    return shown;
}

QImage render(QWidget& widget)
{
    QImage image((QSizeF(widget.size()) * pictureScale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pictureScale);
    // The image starts transparent, so only what the widget and its children paint shows up.
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

QColor colorAt(const QImage& image, QPointF point)
{
    // Logical points are scaled to device pixels and rounded: at ratio 2, the point (2, 2) reads
    // pixel (4, 4).
    const QPoint pixel = (point * image.devicePixelRatio()).toPoint();
    return image.pixelColor(pixel);
}

TEST_F(WelcomeTest, NamesTheStoredTriggerKeyInTheTextsAndOnTheKeycaps)
{
    struct Case {
        std::optional<QString> stored;
        QString legend;
    };
    for (const Case& c : {
             // No stored key and an unrecognised one such as leftShift both fall back to the right
             // Alt legend.
             Case{std::nullopt, "right Alt"},
             Case{"rightOption", "right Alt"},
             Case{"fn", "Fn"},
             Case{"rightCommand", "right Super"},
             Case{"cmdShiftR", "Super+Shift+R"},
             Case{"leftShift", "right Alt"},
         }) {
        // The key is set or removed before each view opens, so every case starts from its own
        // stored value.
        if (c.stored)
            defaults.store().set("triggerKey", *c.stored);
        else
            defaults.store().remove("triggerKey");
        setPermissions(Status::authorized, true);
        const auto view = makeView();
        goTo(*view, how);
        EXPECT_EQ(view->stepBody(), "Tap " + c.legend
                + " to start, tap again to finish. Pick whichever is kinder to your hands. You can change the key or "
                  "the mode any time in Settings.");
        EXPECT_EQ(page<WelcomeHowIllustration>(*view)->keycap()->legend(), c.legend);
        goTo(*view, tryIt);
        EXPECT_EQ(view->stepBody(), "Click into the field, tap " + c.legend + " and say something. Tap again when you are done.");
        EXPECT_EQ(page<WelcomeTryItIllustration>(*view)->keycap()->legend(), c.legend);
        // Shown, never written back.
        EXPECT_EQ(defaults.store().string("triggerKey"), c.stored);
    }
}

TEST_F(WelcomeTest, ALegendFollowsAKeyChosenElsewhereAtOnce)
{
    setPermissions(Status::authorized, true);
    const auto view = makeView();
    goTo(*view, tryIt);
    // The key is changed in the store while the step is showing. The legend and the body follow
    // with no refresh call.
    defaults.store().set("triggerKey", "fn");
    EXPECT_EQ(page<WelcomeTryItIllustration>(*view)->keycap()->legend(), "Fn");
    EXPECT_EQ(view->stepBody(), "Click into the field, tap Fn and say something. Tap again when you are done.");
}

TEST_F(WelcomeTest, TheBodyTextsFollowTheStoredMode)
{
    struct Case {
        QString stored;
        QString how;
        QString tryIt;
    };
    const QString tapHow = "Tap right Alt to start, tap again to finish. Pick whichever is kinder to your hands. You can "
                           "change the key or the mode any time in Settings.";
    const QString tapTry = "Click into the field, tap right Alt and say something. Tap again when you are done.";
    for (const Case& c : {
             Case{"hold",
                 "Hold right Alt while you talk, then let go. Pick whichever is kinder to your hands. You can change "
                 "the key or the mode any time in Settings.",
                 "Click into the field, hold right Alt and say something. Let go when you are done."},
             Case{"toggle", tapHow, tapTry},
             Case{"Hold", tapHow, tapTry},
             Case{"", tapHow, tapTry},
         }) {
        defaults.store().set("triggerMode", c.stored);
        setPermissions(Status::authorized, true);
        const auto view = makeView();
        goTo(*view, how);
        EXPECT_EQ(view->stepBody(), c.how) << c.stored.toStdString();
        goTo(*view, tryIt);
        EXPECT_EQ(view->stepBody(), c.tryIt) << c.stored.toStdString();
    }
}

TEST_F(WelcomeTest, EveryBodyTextGetsTheHeightItsWholeTextNeedsAtTheWidthItIsDrawnWith)
{
    // Lines wrapped as the widget draws them, at its own width and with its own font.
    const auto check = [](const WelcomeView& view, const std::string& label) {
        // Posted events are delivered first, so the body's size reflects its latest text before it
        // is measured.
        QCoreApplication::sendPostedEvents();
        const WelcomeText* body = view.bodyText();
        // An INT_MAX height leaves width as the only limit, so the rectangle's height is what the
        // wrapped text needs.
        const QRect needed = QFontMetrics(body->font()).boundingRect(QRect(0, 0, body->width(), INT_MAX),
            Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, body->text());
        EXPECT_EQ(body->text(), view.stepBody()) << label;
        EXPECT_LE(body->width(), WelcomeView::bodyMaximumWidth) << label;
        EXPECT_LE(needed.width(), body->width()) << label;
        // The height must match exactly: it may neither clip the text nor leave extra space.
        EXPECT_EQ(body->height(), needed.height()) << label;
    };
    // Every key and mode is checked on every step of a five-step view. The permissions step is
    // also checked once granted, and tryIt once a dictation has been inserted.
    for (const QString key : {"rightOption", "fn", "rightCommand", "cmdShiftR"}) {
        for (const QString mode : {"toggle", "hold"}) {
            defaults.store().set("triggerKey", key);
            defaults.store().set("triggerMode", mode);
            setPermissions(Status::notDetermined, false);
            const auto view = makeView();
            for (const WelcomeStepKind step : view->steps()) {
                goTo(*view, step);
                const std::string label = (key + " " + mode + " ").toStdString() + view->stepTitle().toStdString();
                check(*view, label);
                if (step == permissions) {
                    setPermissions(Status::authorized, true);
                    view->refreshPermissions();
                    check(*view, label + " granted");
                }
            }
            // One second ahead places the insertion after the view opened, so hasDictated turns
            // true and tryIt switches to its done text.
            DictationActivity::shared().setLastInsertedAt(QDateTime::currentDateTimeUtc().addSecs(1));
            ASSERT_TRUE(view->hasDictated());
            check(*view, (key + " " + mode).toStdString() + " dictated");
        }
    }
}

// The lines allowed are drawn whole in whatever font the desktop uses: with some fonts (DejaVu Sans,
// whose leading is negative) the line spacing is less than the height of a drawn line. A line
// beyond them is cut.
TEST(WelcomeTextLines, TheLinesAllowedAreDrawnWholeInEveryFont)
{
    constexpr int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    constexpr int width = 400;
    platform::FakePlatform::install();
    for (const char* family : {"Inter", "DejaVu Sans"}) {
        for (const int pixels : {11, 13, 20}) {
            SCOPED_TRACE(std::string(family) + " " + std::to_string(pixels));
            QFont font(QString::fromLatin1(family));
            font.setPixelSize(pixels);
            const QFontMetrics metrics(font);
            const auto drawnHeight = [&](const QString& text) {
                return metrics.boundingRect(QRect(0, 0, width, INT_MAX), flags, text).height();
            };
            // The 3 limits the text to three lines. The four-line text below must measure the same
            // as its first three lines, so the fourth, "cut", gets no height.
            WelcomeText text(font, VoxtideTheme::ink, 3);
            text.setText(QStringLiteral("typing\nyou talk\nit types"));
            EXPECT_EQ(text.heightForWidth(width), drawnHeight(text.text()));
            text.setText(QStringLiteral("typing\nyou talk\nit types\ncut"));
            EXPECT_EQ(text.heightForWidth(width), drawnHeight(QStringLiteral("typing\nyou talk\nit types")));
        }
    }
}

TEST_F(WelcomeTest, TheModeControlStoresTheModeAndTheTimelineFollows)
{
    setPermissions(Status::authorized, true);
    const auto view = makeView();
    goTo(*view, how);
    auto* how = page<WelcomeHowIllustration>(*view);
    VoxtideSegmentedControl* control = how->modeControl();
    WelcomeModeTimeline* timeline = how->timeline();
    // The mode starts as toggle when none is stored.
    EXPECT_EQ(control->selection().toString(), "toggle");

    const QColor ink = VoxtideTheme::ink.resolved();
    const auto keyRowMiddleIsInk = [&] {
        const QImage image = render(*timeline);
        // In toggle mode the key bar's middle is not ink, though a point four pixels inside its
        // top-left corner is. In hold mode the middle is ink as well.
        return colorAt(image, timeline->keyBarRect().center()) == ink;
    };
    EXPECT_FALSE(keyRowMiddleIsInk());
    EXPECT_EQ(colorAt(render(*timeline), timeline->keyBarRect().topLeft() + QPointF(4, 4)), ink);

    // Segment 0 is hold and segment 1 is toggle. A click stores the mode, and the control, the
    // timeline and the body text follow it.
    QTest::mouseClick(control, Qt::LeftButton, {}, control->segmentRect(0).center());
    EXPECT_EQ(defaults.store().string("triggerMode"), "hold");
    EXPECT_EQ(control->selection().toString(), "hold");
    EXPECT_EQ(timeline->mode(), TriggerMode::hold);
    EXPECT_TRUE(keyRowMiddleIsInk());
    EXPECT_TRUE(view->stepBody().startsWith("Hold right Alt while you talk"));

    QTest::mouseClick(control, Qt::LeftButton, {}, control->segmentRect(1).center());
    EXPECT_EQ(defaults.store().string("triggerMode"), "toggle");
    EXPECT_FALSE(keyRowMiddleIsInk());
    EXPECT_TRUE(view->stepBody().startsWith("Tap right Alt to start"));
}

TEST_F(WelcomeTest, ThePermissionRowsOfferWhatEachPermissionNeeds)
{
    struct Case {
        Status microphone;
        bool accessibility;
        QString microphoneControl;
        QString accessibilityControl;
    };
    // A granted badge reads "Granted"; any other control is taken to be a button and reads its
    // text.
    const auto controlText = [](VoxtideRow* row) {
        if (qobject_cast<WelcomeGrantedBadge*>(row->control()) != nullptr)
            return QStringLiteral("Granted");
        return qobject_cast<QPushButton*>(row->control())->text();
    };
    setPermissions(Status::notDetermined, false);
    const auto view = makeView();
    goTo(*view, permissions);
    auto* card = page<WelcomePermissionsIllustration>(*view);
    for (const Case& c : {
             Case{Status::notDetermined, false, "Allow", "Open System Settings"},
             Case{Status::denied, false, "Open Sound Settings", "Open System Settings"},
             Case{Status::restricted, true, "Open Sound Settings", "Granted"},
             Case{Status::authorized, false, "Granted", "Open System Settings"},
             Case{Status::authorized, true, "Granted", "Granted"},
         }) {
        setPermissions(c.microphone, c.accessibility);
        view->refreshPermissions();
        EXPECT_EQ(controlText(card->microphoneRow()), c.microphoneControl) << int(c.microphone);
        EXPECT_EQ(controlText(card->accessibilityRow()), c.accessibilityControl) << c.accessibility;
        // The body changes only when both permissions are granted at once.
        EXPECT_EQ(view->stepBody(), c.microphone == Status::authorized && c.accessibility
                ? "Both granted. You will not be asked again."
                : "Your desktop needs your say-so before Voxtide can listen and type for you. Grant both to continue.");
    }
    EXPECT_EQ(view->stepTitle(), "Two permissions, asked once.");
}

TEST_F(WelcomeTest, TheTryItFieldShowsItsPlaceholderOnlyWhileEmptyAndTheKeycapLightsWhileRecording)
{
    setPermissions(Status::authorized, true);
    const auto view = makeView();
    goTo(*view, tryIt);
    auto* tryIt = page<WelcomeTryItIllustration>(*view);
    QPlainTextEdit* editor = tryIt->editor();
    EXPECT_EQ(editor->placeholderText(), "Your words land here");

    // The placeholder's colour shows in the empty field and goes with the first character.
    const auto placeholderPixels = [&] {
        const QImage image = render(*editor);
        const QColor placeholder = VoxtideTheme::inkSecondary.resolved();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == placeholder;
        return count;
    };
    EXPECT_GT(placeholderPixels(), 0);
    editor->setPlainText("x");
    // A single character removes every placeholder-coloured pixel, and clearing the field brings
    // them back.
    EXPECT_EQ(placeholderPixels(), 0);
    editor->clear();
    EXPECT_GT(placeholderPixels(), 0);

    EXPECT_FALSE(tryIt->keycap()->isLive());
    DictationActivity::shared().setIsRecording(true);
    // The keycap follows the shared recording flag directly, with no refresh call.
    EXPECT_TRUE(tryIt->keycap()->isLive());
    DictationActivity::shared().setIsRecording(false);
    EXPECT_FALSE(tryIt->keycap()->isLive());
}

TEST_F(WelcomeTest, TheMockMenuHangsUnderTheIconBesideAClock)
{
    setPermissions(Status::authorized, true);
    const auto view = makeView();
    goTo(*view, whereStep);
    auto* where = page<WelcomeWhereIllustration>(*view);
    // The clock uses twelve-hour time with no leading zero on the hour: "9:05 PM" matches, while
    // "09:05 PM" and "13:05 PM" do not.
    EXPECT_TRUE(QRegularExpression("^(1[0-2]|[1-9]):[0-5][0-9] (AM|PM)$").match(where->clockText()).hasMatch())
        << where->clockText().toStdString();
    // The menu lines up with the left edge of the padded icon and stays inside the illustration.
    EXPECT_EQ(where->menuRect().left(), where->paddedIconRect().left());
    EXPECT_LE(where->menuRect().right(), where->width());
    EXPECT_GE(where->barRect().left(), 0);
    EXPECT_EQ(where->menuRect().width(), WelcomeWhereIllustration::menuWidth);
    // The icon's outline is drawn in ink just outside the padded icon.
    const QImage image = render(*where);
    // The pixel one point left of the padded icon and eight points down lies on that outline.
    EXPECT_EQ(colorAt(image, where->paddedIconRect().topLeft() + QPointF(-1, 8)), VoxtideTheme::ink.resolved());
}

// The parameter picks the dark appearance when true and the light one when false.
struct WelcomePictures : WelcomeTest, testing::WithParamInterface<bool> {};

TEST_P(WelcomePictures, DrawsEveryPage)
{
    platform.appearance().setDark(GetParam());
    setPermissions(Status::notDetermined, false);
    const auto view = makeView();
    // The folder comes from a build-time macro and is created if missing, so the pictures survive
    // the test run.
    const QDir folder(QStringLiteral(VOXTIDE_WELCOME_PICTURES_DIR));
    folder.mkpath(QStringLiteral("."));
    const QString appearance = GetParam() ? "dark" : "light";
    const std::vector<QString> names{"why", "where", "how", "permissions", "try-it"};
    for (const QString& name : names) {
        QCoreApplication::processEvents();
        const QImage image = render(*view);
        // The canvas fills the whole page.
        EXPECT_EQ(colorAt(image, {2, 2}), VoxtideTheme::canvas.resolved());
        EXPECT_TRUE(image.save(folder.filePath("welcome-" + name + "-" + appearance + ".png")));
        // The permissions are granted before leaving that step, because its primary button stays
        // disabled until both are granted.
        if (view->currentStep() == permissions) {
            setPermissions(Status::authorized, true);
            view->refreshPermissions();
        }
        // TryIt is not clicked, since Skip there would call the close action; the loop ends on
        // that page.
        if (view->currentStep() != tryIt)
            view->primaryButton()->click();
    }
    // The last picture shows tryIt after a dictation, with recording on, so the done text and the
    // lit keycap both appear.
    DictationActivity::shared().setLastInsertedAt(QDateTime::currentDateTimeUtc().addSecs(1));
    DictationActivity::shared().setIsRecording(true);
    EXPECT_TRUE(render(*view).save(folder.filePath("welcome-try-it-done-" + appearance + ".png")));
}

// The empty prefix leaves the instances named only Dark and Light.
INSTANTIATE_TEST_SUITE_P(, WelcomePictures, testing::Bool(),
    [](const testing::TestParamInfo<bool>& appearance) { return appearance.param ? "Dark" : "Light"; });

} // namespace
