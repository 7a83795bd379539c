#pragma once

#include "Voxtide/platform/MicrophoneAccess.h"
#include "Voxtide/settings/welcome/WelcomeStepKind.h"
#include "Voxtide/shell/keys/TriggerKey.h"
#include "Voxtide/shell/keys/TriggerMode.h"

#include <QDateTime>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QPushButton;
class QTimer;
class QVBoxLayout;
class VoxtideStepProgress;
class WelcomeText;

// The welcome window's content: up to five steps shown one at a time, each an illustration, a
// title and a body text, over a bar with the step progress, Back and the primary button ("Next",
// "Skip" or "Done"). Which steps appear is decided once, when the view is made: the permissions
// step only when a permission was missing then. While that step shows, the permissions are
// checked every second. A dictation inserted while the view lives turns the last step's "Skip"
// into "Done". Escape finishes from any step, Control+Return presses the primary button.
//
// Threads: GUI thread only.
class WelcomeView : public QWidget {
    Q_OBJECT
public:
    using MicrophoneStatus = platform::MicrophoneAccess::Status;

    static constexpr QSize viewSize{560, 440};
    static constexpr int inset = 24;
    static constexpr int illustrationHeight = 200;
    static constexpr int titleSpaceAbove = 16;
    static constexpr int titleSpaceBelow = 8;
    static constexpr int bodyMaximumWidth = 460;
    static constexpr int bodyMaximumLines = 3;
    static constexpr int bottomBarSpacing = 8;
    static constexpr int buttonSpacing = 8;
    static constexpr int timelineWidth = 200;
    static constexpr std::chrono::milliseconds permissionsPollInterval{1000};
    static constexpr std::chrono::milliseconds tryFieldFocusDelay{100};

    static constexpr auto privacyPaneAddress = "x-apple.systempreferences:com.apple.preference.security?";
    static constexpr auto microphonePaneAnchor = "Privacy_Microphone";

    // onClose finishes the flow (the window's owner closes it).
    explicit WelcomeView(std::function<void()> onClose, QWidget* parent = nullptr);
    ~WelcomeView() override;

    const std::vector<WelcomeStepKind>& steps() const { return steps_; }
    qsizetype currentIndex() const { return currentIndex_; }
    WelcomeStepKind currentStep() const { return steps_[std::size_t(currentIndex_)]; }

    MicrophoneStatus micStatus() const { return micStatus_; }
    bool axGranted() const { return axGranted_; }
    bool isPollingPermissions() const { return permissionsPollTimer_ != nullptr; }
    QDateTime tryStepStartedAt() const { return tryStepStartedAt_; }
    bool hasDictated() const { return hasDictated_; }
    QString tryText() const { return tryText_; }
    void setTryText(const QString& text) { tryText_ = text; }

    TriggerKey triggerKey() const;
    QString triggerKeyLegend() const;
    TriggerMode triggerMode() const;
    // Stores the mode; the pages follow through the settings' change signal.
    void setTriggerMode(TriggerMode mode);

    QString primaryButtonTitle() const;
    bool isPrimaryButtonDisabled() const;
    QString stepTitle() const;
    QString stepBody() const;

    // Finishes on the last step, else goes one step forward.
    void primaryAction();
    void goBack();
    void refreshPermissions();
    void restartPermissionsPolling();
    void scheduleTryFieldFocus();
    // Opens the microphone settings when access was refused, else asks for access.
    void handleMicrophoneButton();
    void openPrivacyPane(const QString& anchor);

    QPushButton* backButton() const { return backButton_; }
    QPushButton* primaryButton() const { return primaryButton_; }
    VoxtideStepProgress* stepProgress() const { return progress_; }
    // The current step's illustration and body text.
    QWidget* illustration() const { return illustration_; }
    WelcomeText* bodyText() const { return body_; }

signals:
    // Something the pages show changed: a setting, a permission, the dictation's state.
    void stateChanged();
    // The try-it field should take the keyboard focus.
    void tryFieldFocusRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setCurrentIndex(qsizetype index);
    void showIllustration();
    void stateDidChange();
    void stopPermissionsPolling();
    QWidget* makeIllustration(WelcomeStepKind step);

    const std::function<void()> onClose_;
    std::vector<WelcomeStepKind> steps_;
    qsizetype currentIndex_ = 0;
    MicrophoneStatus micStatus_;
    bool axGranted_;
    std::unique_ptr<QTimer> permissionsPollTimer_;
    QString tryText_;
    QDateTime tryStepStartedAt_;
    bool hasDictated_ = false;

    QVBoxLayout* illustrationArea_ = nullptr;
    QWidget* illustration_ = nullptr;
    WelcomeText* title_ = nullptr;
    WelcomeText* body_ = nullptr;
    VoxtideStepProgress* progress_ = nullptr;
    QPushButton* backButton_ = nullptr;
    QPushButton* primaryButton_ = nullptr;
};
