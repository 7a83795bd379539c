/*
 * Renders one model's status as a single horizontal line of widgets. showStatus compares the new
 * status, model and disk size with the stored ones: when the same model is still downloading it
 * updates the kept detail, percent and bar in place, else rebuild() clears the line and calls the
 * builder for the status kind. Each builder adds its labels and buttons to the line, and every
 * button lambda captures a copy of the model shown at build time, so a click acts on that model
 * even after another is shown.
 */
#include "Voxtide/settings/ModelStatusPanel.h"

#include "Voxtide/models/ModelManager.h"
#include "Voxtide/settings/ByteCountFormatter.h"
#include "Voxtide/settings/SettingsButton.h"
#include "Voxtide/settings/SymbolLabel.h"
#include "Voxtide/toolkit/VoxtideFocusRing.h"
#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

namespace {

using Symbol = VoxtideSymbols::Symbol;

constexpr int cancelSymbolPoints = 14;
constexpr int lineSymbolPoints = 13;
constexpr int trashSymbolPoints = 11;
constexpr int smallButtonSideInset = 10;
constexpr int smallButtonHeight = 22;
constexpr qreal smallButtonRadius = 4;
constexpr int deleteSideInset = 6;
constexpr int deleteVerticalInset = 3;
constexpr qreal focusRingRadius = 8;
constexpr int progressBarHeight = 6;

// The colour is resolved when the palette is made, so the palette does not follow a later
// appearance change; rebuild() makes fresh ones.
QPalette textPalette(const VoxtideColor& color)
{
    QPalette palette;
    palette.setColor(QPalette::WindowText, color.resolved());
    return palette;
}

} // namespace

ModelStatusPanel::ModelStatusPanel(ModelManager& manager, QWidget* parent)
    : QWidget(parent)
    , manager_(manager)
    , line_(new QHBoxLayout(this))
{
    line_->setContentsMargins(0, 0, 0, 0);
    line_->setSpacing(spacing);
}

QString ModelStatusPanel::sizeText(const WhisperModelInfo& model, std::optional<std::int64_t> diskSize)
{
    return diskSize ? ByteCountFormatter::string(*diskSize) : model.estimatedSize;
}

QString ModelStatusPanel::percentText(double progress)
{
    // Truncation means "100%" appears only at a full download. Example: 0.4567 × 100 = 45.67,
    // shown as "45%".
    return QString::number(static_cast<long long>(std::trunc(progress * 100))) + QStringLiteral("%");
}

void ModelStatusPanel::showStatus(const WhisperModelInfo& model, std::optional<std::int64_t> diskSize)
{
    const ModelDisplayStatus status = manager_.displayStatus(model);
    // The same model with a newly measured disk size does not count as the same, so a new size
    // rebuilds the line even when the status is unchanged.
    const bool sameModel = model_ && *model_ == model && diskSize_ == diskSize;
    // Everything matches what the widgets already show.
    if (sameModel && status_ && *status_ == status)
        return;
    diskSize_ = diskSize;
    // Updates in place only when the same model stays downloading; every other transition, such as
    // downloading to error or to ready, builds the line anew.
    const bool movedOn = sameModel && status_ && status_->kind() == ModelDisplayStatus::Case::downloading
        && status.kind() == ModelDisplayStatus::Case::downloading;
    model_ = model;
    status_ = status;
    if (movedOn)
        updateDownloading(status);
    else
        rebuild();
}

void ModelStatusPanel::rebuild()
{
    clear();
    // Before the first showStatus there is nothing to show, and the line stays empty.
    if (!model_ || !status_)
        return;
    switch (status_->kind()) {
    case ModelDisplayStatus::Case::downloading:
        buildDownloading(*status_);
        break;
    case ModelDisplayStatus::Case::error:
        buildError(*status_);
        break;
    case ModelDisplayStatus::Case::ready:
        buildReady();
        break;
    case ModelDisplayStatus::Case::needsDownload:
        buildNeedsDownload();
        break;
    }
    // Shown now rather than on the next turn of the loop, so the new line counts towards the
    // panel's size at once.
    for (int index = 0; index < line_->count(); ++index)
        if (QWidget* widget = line_->itemAt(index)->widget())
            widget->show();
    // Lets the owner's layout learn the new size hint; ModelBlock answers the resulting layout
    // request by placing the panel again.
    updateGeometry();
}

void ModelStatusPanel::clear()
{
    // A button of the old line may be the one whose click led here: it goes once its click is over.
    while (QLayoutItem* item = line_->takeAt(0)) {
        // Hidden at once so the old line disappears and stops counting towards the size before the
        // deferred deletion happens.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        // After takeAt the item belongs to the caller and is deleted here; deleting the item
        // leaves its widget alone.
        delete item;
    }
    // These pointed into the old line; updateDownloading must not run again until buildDownloading
    // sets them anew.
    detail_ = nullptr;
    percent_ = nullptr;
    bar_ = nullptr;
}

QLabel* ModelStatusPanel::detailLabel(const QString& text)
{
    auto* label = new QLabel(text);
    // Plain text, so status texts are never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(VoxtideTheme::detailFont());
    label->setPalette(textPalette(VoxtideTheme::inkSecondary));
    return label;
}

void ModelStatusPanel::buildDownloading(const ModelDisplayStatus& status)
{
    // The progress part is a column with detail and percent above the bar; it takes the line's
    // stretch (factor 1), which keeps the cancel button at the right end.
    auto* progress = new QWidget;
    auto* column = new QVBoxLayout(progress);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(progressSpacing);
    auto* texts = new QHBoxLayout;
    detail_ = detailLabel(status.detail());
    percent_ = detailLabel({});
    QFont digits = VoxtideTheme::detailFont();
    // Tabular figures give every digit the same width, so the percent does not shift sideways as
    // it counts.
    digits.setFeature(QFont::Tag("tnum"), 1);
    percent_->setFont(digits);
    texts->addWidget(detail_);
    texts->addStretch();
    texts->addWidget(percent_);
    column->addLayout(texts);
    bar_ = new QProgressBar;
    bar_->setTextVisible(false);
    bar_->setFixedHeight(progressBarHeight);
    QPalette palette = bar_->palette();
    // Highlight colours the filled part; Base and Window both get the hairline colour so the empty
    // track looks the same whichever of the two the style paints.
    palette.setColor(QPalette::Highlight, VoxtideTheme::ink.resolved());
    palette.setColor(QPalette::Base, VoxtideTheme::hairline.resolved());
    palette.setColor(QPalette::Window, VoxtideTheme::hairline.resolved());
    bar_->setPalette(palette);
    column->addWidget(bar_);
    line_->addWidget(progress, 1);

    auto* cancel = new SettingsButton({}, {.font = VoxtideTheme::detailFont(), .foreground = VoxtideTheme::inkSecondary,
        .symbol = Symbol::xmarkCircleFill, .symbolFont = VoxtideTheme::systemFont(cancelSymbolPoints)});
    cancel->setToolTip(QStringLiteral("Cancel download"));
    // The button shows a symbol only: its tip names it.
    cancel->setAccessibleName(cancel->toolTip());
    // The lambda copies the model shown now, since model_ may hold another model by the time of
    // the click.
    connect(cancel, &SettingsButton::clicked, this, [this, model = *model_] { manager_.cancelDownload(model); });
    line_->addWidget(cancel);
    // Fills the detail, percent and bar the first time; later steps of the same download reach
    // updateDownloading straight from showStatus.
    updateDownloading(status);
}

void ModelStatusPanel::updateDownloading(const ModelDisplayStatus& status)
{
    detail_->setText(status.detail());
    if (const auto progress = status.progress()) {
        percent_->setText(percentText(*progress));
        percent_->show();
        // The range is set again each time because the animated phase sets it to 0..0. Example:
        // progress 0.4567 × 10000 gives step 4567.
        bar_->setRange(0, progressSteps);
        bar_->setValue(static_cast<int>(std::lround(*progress * progressSteps)));
    } else {
        // Nothing to measure while the encoder is extracted: an animated bar without a value.
        percent_->hide();
        bar_->setRange(0, 0);
    }
}

void ModelStatusPanel::buildError(const ModelDisplayStatus& status)
{
    // The error text takes the stretch, pushing Retry to the right edge.
    line_->addWidget(new SymbolLabel(status.errorText(), {.symbol = Symbol::exclamationmarkTriangle,
        .symbolFont = VoxtideTheme::systemFont(lineSymbolPoints), .symbolColor = VoxtideTheme::accent,
        .font = VoxtideTheme::detailFont(), .textColor = VoxtideTheme::accent, .spacing = symbolTextSpacing}), 1);
    auto* retry = new SettingsButton(QStringLiteral("Retry"), {.font = VoxtideTheme::captionFont(),
        .foreground = VoxtideTheme::canvas, .fill = VoxtideTheme::ink, .sideInset = smallButtonSideInset,
        .height = smallButtonHeight, .radius = smallButtonRadius, .titleTakesClicksOnly = true});
    // Retry starts the download of the captured model again.
    connect(retry, &SettingsButton::clicked, this, [this, model = *model_] { manager_.downloadModel(model); });
    line_->addWidget(retry);
}

void ModelStatusPanel::buildReady()
{
    const WhisperModelInfo& model = *model_;
    // A bundled model shows its catalogue estimate; a downloaded one shows the measured size, or
    // the estimate until a size is known.
    const QString text = model.isBundled()
        ? QStringLiteral("Ready · Included with app (") + model.estimatedSize + QStringLiteral(")")
        : QStringLiteral("Ready · ") + sizeText(model, diskSize_) + QStringLiteral(" on disk");
    line_->addWidget(new SymbolLabel(text, {.symbol = Symbol::checkmarkCircle,
        .symbolFont = VoxtideTheme::systemFont(lineSymbolPoints), .symbolColor = VoxtideTheme::inkSecondary,
        .font = VoxtideTheme::detailFont(), .textColor = VoxtideTheme::inkSecondary, .spacing = symbolTextSpacing}), 1);
    // A bundled model gets no delete button.
    if (model.isBundled())
        return;
    auto* remove = new SettingsButton(QStringLiteral("Delete"), {.font = VoxtideTheme::detailFont(),
        .foreground = VoxtideTheme::inkSecondary, .fill = VoxtideTheme::hairline, .symbol = Symbol::trash,
        .symbolFont = VoxtideTheme::systemFont(trashSymbolPoints), .sideInset = deleteSideInset,
        .verticalInset = deleteVerticalInset, .radius = smallButtonRadius});
    remove->setToolTip(QStringLiteral("Delete downloaded model to free disk space"));
    connect(remove, &SettingsButton::clicked, this, [this, model] { emit deleteRequested(model); });
    line_->addWidget(remove);
}

void ModelStatusPanel::buildNeedsDownload()
{
    // Before a download only the catalogue estimate is known.
    line_->addWidget(detailLabel(QStringLiteral("Requires ") + model_->estimatedSize + QStringLiteral(" disk space")));
    // The stretch pushes the Download button to the right end.
    line_->addStretch();
    auto* download = new SettingsButton(QStringLiteral("Download"), {.font = VoxtideTheme::captionFont(),
        .foreground = VoxtideTheme::canvas, .fill = VoxtideTheme::ink, .symbol = Symbol::arrowDownCircle,
        .symbolFont = VoxtideTheme::captionFont(), .sideInset = smallButtonSideInset, .height = smallButtonHeight,
        .radius = smallButtonRadius});
    connect(download, &SettingsButton::clicked, this, [this, model = *model_] { manager_.downloadModel(model); });
    line_->addWidget(new VoxtideFocusRing(download, focusRingRadius));
}
