// Draws every control in both appearances and keeps the pictures under the build folder, so a
// person can look at them (tests/toolkit/pictures/<name>-light.png and -dark.png).
#include "Voxtide/toolkit/VoxtideFocusRing.h"
#include "Voxtide/toolkit/VoxtideGroupCard.h"
#include "Voxtide/toolkit/VoxtideKeycap.h"
#include "Voxtide/toolkit/VoxtideMenuBarIcon.h"
#include "Voxtide/toolkit/VoxtideMenuButton.h"
#include "Voxtide/toolkit/VoxtidePrimaryButtonStyle.h"
#include "Voxtide/toolkit/VoxtideRow.h"
#include "Voxtide/toolkit/VoxtideRowDivider.h"
#include "Voxtide/toolkit/VoxtideSecondaryButtonStyle.h"
#include "Voxtide/toolkit/VoxtideSegmentedControl.h"
#include "Voxtide/toolkit/VoxtideStepProgress.h"
#include "Voxtide/toolkit/VoxtideSymbols.h"
#include "Voxtide/toolkit/VoxtideToggleStyle.h"
#include "tests/toolkit/ToolkitFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

using namespace toolkittest;

namespace {

// A window-like sheet in the canvas colour that lays out the controls to be pictured.
class Sheet : public QWidget {
public:
    // layout_ is created by its default member initializer before this body runs, so the margins
    // and spacing are set on a layout that already exists. followAppearance ties the sheet to the
    // theme's light or dark look.
    Sheet()
    {
        layout_->setContentsMargins(20, 20, 20, 20);
        layout_->setSpacing(16);
        VoxtideTheme::followAppearance(this);
    }

    // Lays the widgets side by side on one line, each centred vertically. The trailing stretch
    // packs them to the left edge instead of spreading them across the sheet.
    void addRow(std::initializer_list<QWidget*> widgets)
    {
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        for (QWidget* widget : widgets)
            row->addWidget(widget, 0, Qt::AlignVCenter);
        row->addStretch();
        layout_->addLayout(row);
    }

    void add(QWidget* widget) { layout_->addWidget(widget); }

protected:
    // Filling with the canvas colour gives every pixel of the picture a defined theme colour
    // behind the controls.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), VoxtideTheme::canvas.resolved()); }

private:
    QVBoxLayout* layout_ = new QVBoxLayout(this);
};

// The gallery calls this with both labelled and empty labels, and with both checked and unchecked
// states.
QCheckBox* toggle(const QString& label, bool isOn)
{
    auto* box = new QCheckBox(label);
    VoxtideToggleStyle::apply(box);
    box->setChecked(isOn);
    return box;
}

// setDown shows the pressed look without a click, so the picture can include enabled, disabled and
// pressed variants.
QPushButton* button(const QString& text, bool isPrimary, bool isEnabled = true, bool isDown = false)
{
    auto* push = new QPushButton(text);
    if (isPrimary)
        VoxtidePrimaryButtonStyle::apply(push);
    else
        VoxtideSecondaryButtonStyle::apply(push);
    push->setEnabled(isEnabled);
    push->setDown(isDown);
    return push;
}

// Builds two cards with a divider between their rows. The fixed 520 width forces the long
// descriptions to share the row with their controls.
void buildCards(Sheet& sheet)
{
    auto* shortcut = new VoxtideGroupCard("Shortcut");
    shortcut->addContent(new VoxtideRow("Trigger key", "The key that starts and stops dictation",
        new VoxtideMenuButton({{"rightOption", "Right ⌥"}, {"fn", "fn"}}, "rightOption", true)));
    shortcut->addContent(new VoxtideRowDivider);
    shortcut->addContent(new VoxtideRow("Mode", "Hold the key while speaking, or tap to start and stop",
        new VoxtideSegmentedControl({{"hold", "Hold"}, {"toggle", "Toggle"}}, "toggle")));
    shortcut->addContent(new VoxtideRowDivider);
    shortcut->addContent(new VoxtideRow("Only in text fields",
        "Start only when a text field has the keyboard focus, so dictation never types into the void",
        toggle({}, true)));
    auto* audio = new VoxtideGroupCard("Audio");
    audio->addContent(new VoxtideRow("Sounds", "Play a sound when dictation starts and stops", toggle({}, false)));
    audio->addContent(new VoxtideRowDivider);
    audio->addContent(new VoxtideRow("Speech model", "Larger models are more accurate and slower",
        new VoxtideMenuButton({{"tiny", "Tiny", "Tiny (75 MB, downloaded)"}, {"base", "Base"}}, "tiny", false)));
    sheet.add(shortcut);
    sheet.add(audio);
    sheet.setFixedWidth(520);
}

// Each row shows controls in several states. The segmented controls have a matching selection, a
// selection "none" that matches no segment, and no segments at all. The menu buttons are shown
// with and without the chip and with an unmatched selection. There are also toggles with and
// without labels, enabled, disabled and pressed buttons, and a step progress built with (0, 0).
void buildControls(Sheet& sheet)
{
    auto* focused = new VoxtideSegmentedControl({{"hold", "Hold"}, {"toggle", "Toggle"}}, "hold");
    sheet.addRow({focused, new VoxtideSegmentedControl({{"a", "One"}, {"b", "Two"}, {"c", "Three"}}, "none"),
        new VoxtideSegmentedControl({}, {})});
    sheet.addRow({new VoxtideMenuButton({{"cmdShiftR", "⌘⇧R"}}, "cmdShiftR", true),
        new VoxtideMenuButton({{"small", "Small"}}, "small", false), new VoxtideMenuButton({{"x", "X"}}, "none", true),
        new VoxtideFocusRing(new QPushButton("Open Settings"), 8)});
    sheet.addRow({toggle("Play sounds", true), toggle("Play sounds", false), toggle({}, true), toggle({}, false)});
    sheet.addRow({button("Continue", true), button("Continue", true, false), button("Continue", true, true, true),
        button("Back", false), button("Back", false, true, true)});
    sheet.addRow({new VoxtideStepProgress(0, 5), new VoxtideStepProgress(2, 5), new VoxtideStepProgress(4, 5),
        new VoxtideStepProgress(0, 0)});
    sheet.addRow({new VoxtideKeycap(std::nullopt, false, 40, 40), new VoxtideKeycap(QString("⌥ right"), false, 96, 72),
        new VoxtideKeycap(QString("⌥ right"), true, 96, 72)});
    // Stores the control that should hold focus as a dynamic property. The test reads it back
    // after settling, so the picture shows that control's focus ring.
    sheet.setProperty("focused", QVariant::fromValue<QWidget*>(focused));
}

// The symbols in ink at two sizes, and the status-bar images on a light and a dark panel.
class SymbolsAndIcons : public QWidget {
public:
    // A fixed size gives the painter a known 520 by 150 area for the symbol rows and the icon
    // panels.
    SymbolsAndIcons() { setFixedSize(520, 150); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), VoxtideTheme::canvas.resolved());
        using Symbol = VoxtideSymbols::Symbol;
        const Symbol symbols[] = {Symbol::chevronUp, Symbol::chevronDown, Symbol::checkmarkCircle,
            Symbol::checkmarkCircleFill, Symbol::xmark, Symbol::xmarkCircleFill, Symbol::exclamationmarkTriangle,
            Symbol::exclamationmarkTriangleFill, Symbol::arrowUp, Symbol::arrowDownCircle, Symbol::trash};
        QFont font = QApplication::font();
        // Two passes draw every symbol: first at 14 points in regular weight at y 20, then at 11
        // points in bold at y 56. After each symbol, x moves on by its width plus 16.
        for (const auto& [pointSize, weight, y] : {std::tuple(14.0, QFont::Normal, 20), std::tuple(11.0, QFont::Bold, 56)}) {
            font.setPointSizeF(pointSize);
            font.setWeight(weight);
            qreal x = 20;
            for (const Symbol symbol : symbols) {
                const QSizeF size = VoxtideSymbols::size(symbol, font);
                VoxtideSymbols::draw(painter, symbol, QRectF(QPointF(x, y), size), font, VoxtideTheme::ink.resolved());
                x += size.width() + 16;
            }
        }
        const QIcon idle = VoxtideMenuBarIcon::idleIcon();
        const QIcon recording = VoxtideMenuBarIcon::recordingIcon();
        // A light panel with a black tint at x 20 and a dark panel with a white tint at x 140 show
        // the idle image coloured for each background.
        for (const auto& [panel, tint, x] : {std::tuple(QColor(236, 236, 236), QColor(Qt::black), 20),
                 std::tuple(QColor(40, 40, 44), QColor(Qt::white), 140)}) {
            painter.fillRect(QRect(x, 96, 100, 36), panel);
            // A mask image takes the panel's text colour, as a tray draws it.
            QPixmap mask = idle.pixmap(QSize(18, 18), devicePixelRatioF());
            QPainter tinter(&mask);
            // SourceIn keeps the mask's alpha and replaces its colour with the tint. The pixmap is
            // requested at the widget's device pixel ratio.
            tinter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tinter.fillRect(QRect(0, 0, 18, 18), tint);
            tinter.end();
            painter.drawPixmap(x + 20, 105, mask);
            // The recording icon is painted in its own colours, with no tint.
            recording.paint(&painter, QRect(x + 60, 105, 18, 18));
        }
    }
};

// Counts the pixels exactly equal to the colour. The test uses it to measure how much of a picture
// is plain background.
int pixelsLike(const QImage& image, const QColor& color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == color ? 1 : 0;
    return count;
}

using GalleryTest = ToolkitTest;

TEST_F(GalleryTest, WritesAPictureOfEveryControlInBothAppearances)
{
    // Each entry names a picture and builds a fresh widget for it, so each appearance gets widgets
    // created after setDark.
    const std::pair<QString, std::function<std::unique_ptr<QWidget>()>> sheets[] = {
        {"cards", [] {
             auto sheet = std::make_unique<Sheet>();
             buildCards(*sheet);
             return std::unique_ptr<QWidget>(std::move(sheet));
         }},
        {"controls", [] {
             auto sheet = std::make_unique<Sheet>();
             buildControls(*sheet);
             return std::unique_ptr<QWidget>(std::move(sheet));
         }},
        {"symbols-and-status-images", [] { return std::unique_ptr<QWidget>(std::make_unique<SymbolsAndIcons>()); }},
    };
    for (const auto& [name, make] : sheets) {
        for (const bool isDark : {false, true}) {
            // setDark runs before make, so the widgets are built and styled in the appearance
            // being pictured.
            setDark(isDark);
            const std::unique_ptr<QWidget> sheet = make();
            settle(*sheet);
            // Only a sheet that stored a focused property is activated. The window must be active
            // before setFocus can give focus.
            if (auto* focused = sheet->property("focused").value<QWidget*>()) {
                sheet->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
                focused->setFocus();
            } else if (QWidget* automatic = QApplication::focusWidget()) {
                // Only the sheet that shows the ring has a focused control.
                automatic->clearFocus();
            }
            QCoreApplication::processEvents();
            const QImage picture = render(*sheet);
            const QString file = name + (isDark ? "-dark" : "-light");
            savePicture(picture, file);
            // A non-empty file in VOXTIDE_TOOLKIT_PICTURES_DIR shows that savePicture wrote it.
            EXPECT_TRUE(QFileInfo(QDir(VOXTIDE_TOOLKIT_PICTURES_DIR).filePath(file + ".png")).size() > 0);
            // More than 1000 pixels must differ from the top-left pixel, which is taken as the
            // background. A 520 by 150 picture has 78000 pixels, so at least 1001 of them must
            // have another colour.
            EXPECT_GT(picture.size().width() * picture.size().height() - pixelsLike(picture, picture.pixelColor(0, 0)), 1000)
                << file.toStdString() << " shows more than the background";
        }
    }
}

} // namespace
