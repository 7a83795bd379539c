#pragma once

#include "Voxtide/models/WhisperModelInfo.h"
#include "Voxtide/shell/keys/TriggerKey.h"
#include "Voxtide/shell/keys/TriggerMode.h"

#include <QWidget>
#include <optional>
#include <vector>

class AccessibilityControl;
class ModelBlock;
class ModelManager;
class PermissionsManager;
class QCheckBox;
class QMessageBox;
class VoxtideMenuButton;
class VoxtideRow;
class VoxtideSegmentedControl;

// The whole content of the settings window: the "Shortcut", "Audio" and "Permissions" cards. Every
// control stores its setting the moment it changes; there is no apply step. The view follows the
// store, the model manager and the permissions manager live. GUI thread only.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int viewWidth = 480;
    static constexpr int inset = 24;
    static constexpr int cardSpacing = 24;
    static constexpr auto onlyInTextInputKey = "onlyInTextInput";
    static constexpr auto playAudioFeedbackKey = "playAudioFeedback";
    static constexpr auto filterNoiseKey = "filterNoiseAndHallucinations";
    static constexpr auto cliModeKey = "cliMode";

    // On the program's shared model and permissions managers.
    explicit SettingsView(QWidget* parent = nullptr);
    // On managers of the caller's (tests and benchmarks).
    SettingsView(ModelManager& modelManager, PermissionsManager& permissionsManager, QWidget* parent = nullptr);

    // The stored trigger key (rightOption for an unknown one). Storing a key, also the one stored
    // already, tells the trigger keys at once with "triggerSettingsDidChange".
    TriggerKey triggerKey() const;
    void setTriggerKey(TriggerKey key);
    // The stored mode (toggle for anything but "hold"); storing it tells nobody.
    TriggerMode triggerMode() const;
    void setTriggerMode(TriggerMode mode);
    QString modeDescription() const;

    // Probes Accessibility and shows the outcome in the Accessibility row.
    void refreshAccessibility();
    bool isAccessibilityGranted() const { return isAccessibilityGranted_; }

    const std::optional<WhisperModelInfo>& modelToDelete() const { return modelToDelete_; }
    bool showingDeleteAlert() const { return showingDeleteAlert_; }

    VoxtideMenuButton* triggerKeyMenu() const { return triggerKeyMenu_; }
    VoxtideSegmentedControl* modeControl() const { return modeControl_; }
    VoxtideRow* modeRow() const { return modeRow_; }
    // The switch bound to the Boolean setting key.
    QCheckBox* toggle(const QString& key) const;
    ModelBlock* modelBlock() const { return modelBlock_; }
    AccessibilityControl* accessibilityControl() const { return accessibilityControl_; }
    // The delete confirmation while it is up.
    QMessageBox* deleteAlert() const { return deleteAlert_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Toggle {
        QString key;
        bool defaultValue;
        QCheckBox* box;
    };

    QCheckBox* addToggle(const char* key, bool defaultValue);
    // Shows what the store holds now.
    void showStoredSettings();
    void updateAccessibilityLook();
    void fixBrokenPermissions();
    void askToDelete(const WhisperModelInfo& model);

    ModelManager& modelManager_;
    PermissionsManager& permissionsManager_;
    bool isAccessibilityGranted_;
    std::optional<WhisperModelInfo> modelToDelete_;
    bool showingDeleteAlert_ = false;

    std::vector<Toggle> toggles_;
    VoxtideMenuButton* triggerKeyMenu_;
    VoxtideSegmentedControl* modeControl_;
    VoxtideRow* modeRow_;
    ModelBlock* modelBlock_;
    AccessibilityControl* accessibilityControl_;
    QMessageBox* deleteAlert_ = nullptr;
};
