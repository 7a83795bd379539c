/*
 * Builds the settings window's three cards and keeps each control bound to the store. Toggles, the
 * trigger key menu and the mode control write their setting as soon as they change.
 * showStoredSettings writes the stored values back into the controls whenever the store reports a
 * change. The Accessibility row's look comes from isAccessibilityGranted_ and the permissions
 * manager's broken flag; it is refreshed on show, on permission changes and after a fix. Model
 * deletion goes through a window-modal confirmation whose answer decides whether the model manager
 * deletes the model.
 */
#include "Voxtide/settings/SettingsView.h"

#include "Voxtide/models/ModelManager.h"
#include "Voxtide/platform/UserDefaults.h"
#include "Voxtide/settings/AccessibilityControl.h"
#include "Voxtide/settings/ModelBlock.h"
#include "Voxtide/settings/PermissionRefresh.h"
#include "Voxtide/shell/NotificationCenter.h"
#include "Voxtide/shell/PermissionsManager.h"
#include "Voxtide/shell/guide/AccessibilityOverlayController.h"
#include "Voxtide/toolkit/VoxtideGroupCard.h"
#include "Voxtide/toolkit/VoxtideMenuButton.h"
#include "Voxtide/toolkit/VoxtideRow.h"
#include "Voxtide/toolkit/VoxtideRowDivider.h"
#include "Voxtide/toolkit/VoxtideSegmentedControl.h"
#include "Voxtide/toolkit/VoxtideTheme.h"
#include "Voxtide/toolkit/VoxtideToggleStyle.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Every read and write in this file goes to the standard store, the same one whose changed signal
// drives showStoredSettings.
platform::UserDefaults& store()
{
    return platform::UserDefaults::standard();
}

// One option per trigger key, in allCases order. Each is valued by its raw value, so a menu pick
// maps back through fromRawValue.
QList<VoxtideMenuOption> triggerKeyOptions()
{
    QList<VoxtideMenuOption> options;
    for (const TriggerKey key : triggerkey::allCases)
        options.append({triggerkey::rawValue(key), triggerkey::label(key)});
    return options;
}

QList<VoxtideSegment> modeOptions()
{
    return {{triggermode::rawValue(TriggerMode::hold), QStringLiteral("Hold")},
        {triggermode::rawValue(TriggerMode::toggle), QStringLiteral("Toggle")}};
}

} // namespace

SettingsView::SettingsView(QWidget* parent)
    : SettingsView(ModelManager::shared(), PermissionsManager::shared(), parent)
{
}

// Members are initialised in the header's declaration order, which puts modeControl_ before
// modeRow_, so the row receives an already built control. Each control takes its first selection
// from the store.
SettingsView::SettingsView(ModelManager& modelManager, PermissionsManager& permissionsManager, QWidget* parent)
    : QWidget(parent)
    , modelManager_(modelManager)
    , permissionsManager_(permissionsManager)
    , isAccessibilityGranted_(PermissionsManager::isAccessibilityFullyWorking())
    , triggerKeyMenu_(new VoxtideMenuButton(triggerKeyOptions(), triggerkey::rawValue(triggerKey()), true))
    , modeControl_(new VoxtideSegmentedControl(modeOptions(), triggermode::rawValue(triggerMode())))
    , modeRow_(new VoxtideRow(QStringLiteral("Mode"), modeDescription(), modeControl_))
    , modelBlock_(new ModelBlock(modelManager))
    , accessibilityControl_(new AccessibilityControl)
{
    auto* shortcut = new VoxtideGroupCard(QStringLiteral("Shortcut"));
    shortcut->addContent(new VoxtideRow(QStringLiteral("Shortcut"), QStringLiteral("The key that starts dictation."),
        triggerKeyMenu_));
    shortcut->addContent(new VoxtideRowDivider);
    shortcut->addContent(modeRow_);
    shortcut->addContent(new VoxtideRowDivider);
    // addToggle records each switch so showStoredSettings can resync it later. The second argument
    // is what is shown while the store holds nothing for the key.
    shortcut->addContent(new VoxtideRow(QStringLiteral("Only in text fields"),
        QStringLiteral("Ignore the shortcut when the cursor isn't in one."), addToggle(onlyInTextInputKey, true)));

    auto* audio = new VoxtideGroupCard(QStringLiteral("Audio"));
    audio->addContent(new VoxtideRow(QStringLiteral("Sounds"), QStringLiteral("Play a cue on start and finish."),
        addToggle(playAudioFeedbackKey, true)));
    audio->addContent(new VoxtideRowDivider);
    audio->addContent(new VoxtideRow(QStringLiteral("Filter noise"),
        QStringLiteral("Drop clicks, music and words nobody said."), addToggle(filterNoiseKey, true)));
    audio->addContent(new VoxtideRowDivider);
    audio->addContent(new VoxtideRow(QStringLiteral("CLI mode"),
        QStringLiteral("Always format output for terminals (strip trailing period, append space)."),
        addToggle(cliModeKey, false)));
    audio->addContent(new VoxtideRowDivider);
    audio->addContent(modelBlock_);

    auto* permissions = new VoxtideGroupCard(QStringLiteral("Permissions"));
    permissions->addContent(new VoxtideRow(QStringLiteral("Accessibility"),
        QStringLiteral("Lets Voxtide find the text field and paste into it."), accessibilityControl_));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(cardSpacing);
    for (QWidget* card : {shortcut, audio, permissions})
        column->addWidget(card);
    setFixedWidth(viewWidth);
    // The window opens with the focus on itself, so no control shows its ring until the keyboard
    // moves the focus there.
    setFocusPolicy(Qt::ClickFocus);
    VoxtideTheme::followAppearance(this);

    // A raw value that matches no trigger key is dropped rather than stored.
    connect(triggerKeyMenu_, &VoxtideMenuButton::activated, this, [this](const QVariant& value) {
        if (const auto key = triggerkey::fromRawValue(value.toString()))
            setTriggerKey(*key);
    });
    connect(modeControl_, &VoxtideSegmentedControl::activated, this,
        [this](const QVariant& value) { setTriggerMode(triggermode::fromRawValue(value.toString())); });
    connect(modelBlock_, &ModelBlock::deleteRequested, this, &SettingsView::askToDelete);
    // Any store change, including the writes these controls make themselves, resyncs every control
    // from the store.
    connect(&store(), &platform::UserDefaults::changed, this, &SettingsView::showStoredSettings);

    connect(accessibilityControl_, &AccessibilityControl::fixRequested, this, &SettingsView::fixBrokenPermissions);
    connect(accessibilityControl_, &AccessibilityControl::openRequested, this,
        [] { AccessibilityOverlayController::shared().show(true); });
    // A change in the broken flag only restyles the row; it does not probe the grant again.
    connect(&permissionsManager_, &PermissionsManager::isPermissionBrokenChanged, this,
        &SettingsView::updateAccessibilityLook);
    // A grant made in the desktop's settings shows as soon as the user comes back.
    refreshOnPermissionChanges(this, [this] { refreshAccessibility(); });
    // Gives the row its first look from the grant probed in the initialiser.
    updateAccessibilityLook();
}

QCheckBox* SettingsView::addToggle(const char* key, bool defaultValue)
{
    auto* box = new QCheckBox;
    VoxtideToggleStyle::apply(box);
    // The stored Boolean wins. With none stored, the default is shown but not written.
    box->setChecked(store().boolValue(key).value_or(defaultValue));
    // The key pointer is captured and used later, so it has to outlive the view; the keys passed
    // in here are string literals.
    connect(box, &QCheckBox::toggled, this, [key](bool isOn) { store().set(key, isOn); });
    toggles_.push_back({key, defaultValue, box});
    return box;
}

QCheckBox* SettingsView::toggle(const QString& key) const
{
    // Linear search by key that returns the first match, or null for a key never added.
    const auto found = std::ranges::find(toggles_, key, &Toggle::key);
    return found != toggles_.end() ? found->box : nullptr;
}

TriggerKey SettingsView::triggerKey() const
{
    return triggerkey::stored();
}

void SettingsView::setTriggerKey(TriggerKey key)
{
    store().set(triggerkey::settingsKey, triggerkey::rawValue(key));
    // The notification goes out on every store, even when the key is unchanged.
    NotificationCenter::defaultCenter().post(NotificationCenter::triggerSettingsDidChange);
}

TriggerMode SettingsView::triggerMode() const
{
    return triggermode::stored();
}

void SettingsView::setTriggerMode(TriggerMode mode)
{
    store().set(triggermode::settingsKey, triggermode::rawValue(mode));
}

QString SettingsView::modeDescription() const
{
    return triggerMode() == TriggerMode::hold ? QStringLiteral("Hold the key while you talk.")
                                              : QStringLiteral("Tap once to start, tap again to finish.");
}

void SettingsView::showStoredSettings()
{
    triggerKeyMenu_->setSelection(triggerkey::rawValue(triggerKey()));
    modeControl_->setSelection(triggermode::rawValue(triggerMode()));
    // The mode row's description is recomputed too, so it matches the stored mode.
    modeRow_->setDescription(modeDescription());
    for (const Toggle& toggle : toggles_) {
        // Blocking the box's signals keeps setChecked from firing toggled. That would write the
        // value straight back into the store and raise another changed.
        const QSignalBlocker quiet(toggle.box);
        toggle.box->setChecked(store().boolValue(toggle.key).value_or(toggle.defaultValue));
    }
}

void SettingsView::refreshAccessibility()
{
    // This probes the grant again; updateAccessibilityLook only reads the stored result.
    isAccessibilityGranted_ = permissionsManager_.checkAccessibilityStatus();
    updateAccessibilityLook();
}

void SettingsView::updateAccessibilityLook()
{
    using Look = AccessibilityControl::Look;
    // A grant wins. Otherwise the row shows broken if the manager reports it, else not granted.
    // For example, no grant and broken gives Look::broken.
    accessibilityControl_->setLook(isAccessibilityGranted_ ? Look::granted
            : permissionsManager_.isPermissionBroken()     ? Look::broken
                                                           : Look::notGranted);
}

void SettingsView::fixBrokenPermissions()
{
    permissionsManager_.fixBrokenPermissions();
    // The grant is probed again after the fix, so the row shows the fix's outcome rather than the
    // old state.
    isAccessibilityGranted_ = permissionsManager_.checkAccessibilityStatus();
    updateAccessibilityLook();
}

void SettingsView::askToDelete(const WhisperModelInfo& model)
{
    // modelToDelete_ keeps the last model asked about even after the alert closes; only
    // showingDeleteAlert_ and deleteAlert_ are reset.
    modelToDelete_ = model;
    showingDeleteAlert_ = true;
    const QString title = QStringLiteral("Delete ") + model.displayName + QStringLiteral(" Model?");
    auto* alert = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, this);
    alert->setInformativeText(QStringLiteral("This will delete the downloaded model files and free ")
        + modelBlock_->sizeText(model) + QStringLiteral(" of disk space."));
    QPushButton* remove = alert->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    QPushButton* cancel = alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Nothing is lost to a stray Return or Escape.
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    // The alert frees itself on close. deleteAlert_ is cleared in finished, so the getter does not
    // hand out a freed alert.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // Window-modal and opened with open(), which returns at once; the answer arrives only through
    // finished.
    alert->setWindowModality(Qt::WindowModal);
    // The model is captured by value, so the deletion acts on the model this alert asked about,
    // whatever modelToDelete_ holds by then.
    connect(alert, &QMessageBox::finished, this, [this, alert, remove, model] {
        showingDeleteAlert_ = false;
        deleteAlert_ = nullptr;
        // Anything but the Delete button, such as Cancel, Escape or Return on the default, leaves
        // the model in place.
        if (alert->clickedButton() == remove)
            modelManager_.deleteModel(model);
    });
    deleteAlert_ = alert;
    alert->open();
}

void SettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Focus is taken only when nothing in the window holds it, so a control focused earlier keeps
    // its focus.
    if (window()->focusWidget() == nullptr)
        setFocus();
    // Each show probes again, so the row is current every time the window opens.
    refreshAccessibility();
}

void SettingsView::paintEvent(QPaintEvent*)
{
    // The canvas colour is resolved at each paint, so the background follows the current
    // appearance.
    QPainter(this).fillRect(rect(), VoxtideTheme::canvas.resolved());
}
