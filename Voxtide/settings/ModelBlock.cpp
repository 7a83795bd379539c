/*
 * Places the model menu row with the status panel of the selected model under it, and keeps both
 * in step with the model manager, the stored selection and the measured disk sizes. Manager
 * signals, a change of the selection key and each new disk size all lead to refresh(), which
 * rebuilds the menu labels and hands the selected model to the panel. Disk sizes are measured in
 * rounds, started only when some model's file state changes, and a round counter discards late
 * answers. The panel is placed over the row's bottom by hand, so sizeHint and placeChildren use
 * the same arithmetic.
 */
#include "Voxtide/settings/ModelBlock.h"

#include "Voxtide/models/ModelManager.h"
#include "Voxtide/platform/DesktopAppearance.h"
#include "Voxtide/platform/PlatformService.h"
#include "Voxtide/platform/UserDefaults.h"
#include "Voxtide/settings/ByteCountFormatter.h"
#include "Voxtide/settings/ModelStatusPanel.h"
#include "Voxtide/toolkit/VoxtideMenuButton.h"
#include "Voxtide/toolkit/VoxtideRow.h"

#include <QEvent>
#include <algorithm>

namespace {

// Bundled models and models without a measured size show the catalogue estimate as "name
// (estimate)"; a measured one shows its formatted disk size followed by "· Downloaded".
QList<VoxtideMenuOption> menuOptions(const std::vector<WhisperModelInfo>& models,
    const QMap<QString, std::optional<std::int64_t>>& diskSizes)
{
    QList<VoxtideMenuOption> options;
    for (const WhisperModelInfo& model : models) {
        // value() gives an empty optional both for a name not yet measured and for a measurement
        // that found no size.
        const auto bytes = diskSizes.value(model.name);
        const QString menuLabel = model.isBundled() || !bytes
            ? model.displayName + QStringLiteral(" (") + model.estimatedSize + QStringLiteral(")")
            : model.displayName + QStringLiteral(" (") + ByteCountFormatter::string(*bytes) + QStringLiteral(" · Downloaded)");
        options.append({model.name, model.displayName, menuLabel});
    }
    return options;
}

} // namespace

ModelBlock::ModelBlock(ModelManager& manager, QWidget* parent)
    : QWidget(parent)
    , manager_(manager)
    , menu_(new VoxtideMenuButton(menuOptions(manager.models(), {}), selectedModelName(), false))
    , row_(new VoxtideRow(QStringLiteral("Whisper model"), QStringLiteral("Runs on this computer."), menu_, this))
    , panel_(new ModelStatusPanel(manager, this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(menu_, &VoxtideMenuButton::activated, this, [this](const QVariant& value) { selectModel(value.toString()); });
    connect(panel_, &ModelStatusPanel::deleteRequested, this, &ModelBlock::deleteRequested);
    // All four manager signals rerender; only changed can also mean files came or went, so it
    // alone also triggers measuring below.
    for (const auto signal : {&ModelManager::downloadStateChanged, &ModelManager::downloadProgressChanged,
             &ModelManager::downloadErrorsChanged, &ModelManager::changed})
        connect(&manager_, signal, this, &ModelBlock::refresh);
    connect(&manager_, &ModelManager::changed, this, &ModelBlock::measureSizesIfFilesChanged);
    connect(&platform::UserDefaults::standard(), &platform::UserDefaults::changed, this, [this](const QString& key) {
        if (key == selectedModelNameKey)
            refresh();
    });
    // A new appearance rebuilds only the panel, whose colours are resolved at the moment its
    // widgets are made.
    connect(&platform::Service<platform::DesktopAppearance>::get(), &platform::DesktopAppearance::changed, panel_,
        &ModelStatusPanel::rebuild);
    refresh();
    // Measures at once unless the catalogue is empty, since filesState_ starts as an empty list.
    measureSizesIfFilesChanged();
}

QString ModelBlock::selectedModelName() const
{
    return platform::UserDefaults::standard().string(selectedModelNameKey).value_or(WhisperModelInfo::bundledModelName);
}

const WhisperModelInfo& ModelBlock::selectedModel() const
{
    const QString name = selectedModelName();
    const auto& models = manager_.models();
    const auto found = std::ranges::find(models, name, &WhisperModelInfo::name);
    // A stored name missing from the catalogue falls back to the first entry; the catalogue must
    // not be empty, or front() is undefined.
    return found != models.end() ? *found : models.front();
}

void ModelBlock::selectModel(const QString& name)
{
    // No refresh is called here; the block follows the store's and the manager's signals connected
    // in the constructor.
    platform::UserDefaults::standard().set(selectedModelNameKey, name);
    manager_.selectModel(name);
}

void ModelBlock::measureSizes()
{
    // Each call opens a new round, and every callback carries its round number. Example: rounds 3
    // and 4 start; an answer tagged 3 that arrives afterwards is ignored because measureRound_ is
    // now 4.
    const quint64 round = ++measureRound_;
    for (const WhisperModelInfo& model : manager_.models()) {
        // With this as context the continuation runs on this object's thread and is dropped if the
        // block is destroyed first.
        manager_.measureDiskSize(model).then(this, [this, round, name = model.name](std::optional<std::int64_t> size) {
            // An unchanged size causes no rerender; contains() is checked because a missing entry
            // and an empty optional read the same through value().
            if (round != measureRound_ || (diskSizes_.contains(name) && diskSizes_.value(name) == size))
                return;
            diskSizes_.insert(name, size);
            refresh();
        });
    }
}

void ModelBlock::measureSizesIfFilesChanged()
{
    QStringList state;
    // One text per model from its name, availability, download state and whether a failure is
    // recorded; progress is left out so a running download does not restart measuring.
    for (const WhisperModelInfo& model : manager_.models())
        state.append(QStringLiteral("%1 %2 %3 %4")
                .arg(model.name)
                .arg(int(model.availabilityStatus()))
                .arg(manager_.downloadState().value(model.filenameBase))
                .arg(manager_.downloadErrors().contains(model.filenameBase)));
    // Nothing that affects files changed, so the sizes of the last round still stand.
    if (state == filesState_)
        return;
    filesState_ = state;
    measureSizes();
}

QString ModelBlock::sizeText(const WhisperModelInfo& model) const
{
    return ModelStatusPanel::sizeText(model, diskSizes_.value(model.name));
}

void ModelBlock::refresh()
{
    menu_->setOptions(menuOptions(manager_.models(), diskSizes_));
    menu_->setSelection(selectedModelName());
    const WhisperModelInfo& model = selectedModel();
    panel_->showStatus(model, diskSizes_.value(model.name));
    // Placed again at once, since the panel's new line may have another height.
    placeChildren();
}

QSize ModelBlock::sizeHint() const
{
    const QSize row = row_->sizeHint();
    const QSize panel = panel_->sizeHint();
    // Width is the wider of the row and the inset panel; height is the row less the overlap, plus
    // the panel and its bottom inset. Example: row 44 and panel 20 give 44 − 2 + 20 + 12 = 74.
    return {std::max(row.width(), panel.width() + 2 * panelSideInset),
        row.height() - panelRaise + panel.height() + panelBottomInset};
}

QSize ModelBlock::minimumSizeHint() const
{
    const QSize row = row_->minimumSizeHint();
    const QSize panel = panel_->minimumSizeHint();
    return {std::max(row.width(), panel.width() + 2 * panelSideInset),
        row.height() - panelRaise + panel.height() + panelBottomInset};
}

bool ModelBlock::event(QEvent* event)
{
    // The row or the panel asks for another size (a new status line, say).
    if (event->type() == QEvent::LayoutRequest) {
        // updateGeometry passes the new hint up to the parent's layout; placeChildren gives the
        // children their new heights without waiting for a resize.
        updateGeometry();
        placeChildren();
    }
    return QWidget::event(event);
}

void ModelBlock::resizeEvent(QResizeEvent*)
{
    placeChildren();
}

void ModelBlock::placeChildren()
{
    const int rowHeight = row_->sizeHint().height();
    row_->setGeometry(0, 0, width(), rowHeight);
    // The panel's top sits panelRaise pixels above the row's bottom edge, inset by panelSideInset
    // on both sides.
    panel_->setGeometry(panelSideInset, rowHeight - panelRaise, width() - 2 * panelSideInset, panel_->sizeHint().height());
}
