/*
 * Runs the welcome flow. It picks the step list from the permission state at construction and
 * keeps the current index. On each move, it rebuilds that step's illustration and restarts or
 * stops the permission polling. stateDidChange pushes the title, body, progress, Back visibility
 * and the primary button's text and enabled state to the widgets, then emits stateChanged for the
 * illustrations. It runs after any input that can change them: a step move, a permission change, a
 * recording change, a new insertion or a trigger key or mode setting change. Polling stops when
 * the view hides.
 */
#include "Voxtide/settings/welcome/WelcomeView.h"

#include "Voxtide/engine/DictationActivity.h"
#include "Voxtide/platform/PlatformService.h"
#include "Voxtide/platform/UrlOpener.h"
#include "Voxtide/platform/UserDefaults.h"
#include "Voxtide/settings/PermissionRefresh.h"
#include "Voxtide/settings/welcome/WelcomeHowIllustration.h"
#include "Voxtide/settings/welcome/WelcomePermissionsIllustration.h"
#include "Voxtide/settings/welcome/WelcomeStepTexts.h"
#include "Voxtide/settings/welcome/WelcomeText.h"
#include "Voxtide/settings/welcome/WelcomeTryItIllustration.h"
#include "Voxtide/settings/welcome/WelcomeWhereIllustration.h"
#include "Voxtide/settings/welcome/WelcomeWhyIllustration.h"
#include "Voxtide/shell/PermissionsManager.h"
#include "Voxtide/shell/guide/AccessibilityOverlayController.h"
#include "Voxtide/toolkit/VoxtidePrimaryButtonStyle.h"
#include "Voxtide/toolkit/VoxtideSecondaryButtonStyle.h"
#include "Voxtide/toolkit/VoxtideStepProgress.h"
#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

namespace {

using Status = platform::MicrophoneAccess::Status;

platform::MicrophoneAccess& microphone()
{
    return platform::Service<platform::MicrophoneAccess>::get();
}

std::vector<WelcomeStepKind> stepsFor(Status micStatus, bool axGranted)
{
    using enum WelcomeStepKind;
    // The permissions step is left out only when both permissions are present, giving four steps
    // instead of five; any other microphone status keeps it.
    if (micStatus == Status::authorized && axGranted)
        return {why, whereStep, how, tryIt};
    return {why, whereStep, how, permissions, tryIt};
}

} // namespace

WelcomeView::WelcomeView(std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
    , onClose_(std::move(onClose))
    , micStatus_(microphone().authorizationStatus())
    , axGranted_(PermissionsManager::isAccessibilityFullyWorking())
    , tryStepStartedAt_(DictationActivity::distantPast())
{
    // Decided once: later permission changes update the flags but never add or remove a step, so
    // the indices stay valid.
    steps_ = stepsFor(micStatus_, axGranted_);
    setFixedSize(viewSize);
    VoxtideTheme::followAppearance(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(0);

    auto* illustrationFrame = new QWidget;
    illustrationFrame->setFixedHeight(illustrationHeight);
    illustrationArea_ = new QVBoxLayout(illustrationFrame);
    illustrationArea_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(illustrationFrame);

    title_ = new WelcomeText(VoxtideTheme::titleFont(), VoxtideTheme::ink, 1, QAccessible::Heading);
    column->addSpacing(titleSpaceAbove);
    column->addWidget(title_);
    column->addSpacing(titleSpaceBelow);
    body_ = new WelcomeText(VoxtideTheme::bodyFont(), VoxtideTheme::ink, bodyMaximumLines);
    body_->setMaximumWidth(bodyMaximumWidth);
    column->addWidget(body_, 0, Qt::AlignHCenter);
    column->addStretch();

    auto* bottomBar = new QHBoxLayout;
    bottomBar->setSpacing(bottomBarSpacing);
    // Starts at index 0 with the step count; stateDidChange updates it on every change.
    progress_ = new VoxtideStepProgress(currentIndex_, qint64(steps_.size()));
    bottomBar->addWidget(progress_, 0, Qt::AlignVCenter);
    bottomBar->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(buttonSpacing);
    backButton_ = new QPushButton(tr("Back"));
    VoxtideSecondaryButtonStyle::apply(backButton_);
    primaryButton_ = new QPushButton;
    VoxtidePrimaryButtonStyle::apply(primaryButton_);
    buttons->addWidget(backButton_, 0, Qt::AlignVCenter);
    buttons->addWidget(primaryButton_, 0, Qt::AlignVCenter);
    bottomBar->addLayout(buttons);
    column->addLayout(bottomBar);

    connect(backButton_, &QPushButton::clicked, this, &WelcomeView::goBack);
    connect(primaryButton_, &QPushButton::clicked, this, &WelcomeView::primaryAction);
    // Not the button's own shortcut: a new title would reset that to the title's mnemonic.
    auto* pressPrimary = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // Control+Return follows the button's state, so it cannot leave the permissions step while a
    // permission is missing.
    connect(pressPrimary, &QShortcut::activated, this, [this] {
        if (primaryButton_->isEnabled())
            primaryButton_->click();
    });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Finishes the flow from any step, without stepping through the rest.
    connect(escape, &QShortcut::activated, this, [this] { onClose_(); });

    DictationActivity& dictation = DictationActivity::shared();
    connect(&dictation, &DictationActivity::isRecordingChanged, this, &WelcomeView::stateDidChange);
    connect(&dictation, &DictationActivity::lastInsertedAtChanged, this, [this](const QDateTime& insertedAt) {
        // Only the first insertion newer than the cutoff counts; later ones, and any at or before
        // it, change nothing, so this path calls stateDidChange at most once.
        if (hasDictated_ || insertedAt <= tryStepStartedAt_)
            return;
        hasDictated_ = true;
        stateDidChange();
    });
    connect(&platform::UserDefaults::standard(), &platform::UserDefaults::changed, this, [this](const QString& key) {
        // Only the trigger key and mode settings affect the shown texts; other keys are ignored.
        if (key == triggerkey::settingsKey || key == triggermode::settingsKey)
            stateDidChange();
    });
    refreshOnPermissionChanges(this, [this] { refreshPermissions(); });

    // The first illustration is built and connected to stateChanged before the first
    // stateDidChange, so it receives that emission.
    showIllustration();
    stateDidChange();
}

WelcomeView::~WelcomeView() = default;

TriggerKey WelcomeView::triggerKey() const
{
    return triggerkey::stored();
}

QString WelcomeView::triggerKeyLegend() const
{
    return triggerkey::label(triggerKey());
}

TriggerMode WelcomeView::triggerMode() const
{
    return triggermode::stored();
}

void WelcomeView::setTriggerMode(TriggerMode mode)
{
    platform::UserDefaults::standard().set(triggermode::settingsKey, triggermode::rawValue(mode));
}

QString WelcomeView::primaryButtonTitle() const
{
    if (currentStep() != WelcomeStepKind::tryIt)
        return "Next";
    // e.g. entering try-it shows "Skip"; the first insertion made after entering flips it to
    // "Done".
    return hasDictated_ ? "Done" : "Skip";
}

bool WelcomeView::isPrimaryButtonDisabled() const
{
    // Blocks forward movement only on the permissions step, and only while either permission is
    // missing.
    return currentStep() == WelcomeStepKind::permissions && (micStatus_ != Status::authorized || !axGranted_);
}

QString WelcomeView::stepTitle() const
{
    return WelcomeStepTexts::title(currentStep());
}

QString WelcomeView::stepBody() const
{
    return WelcomeStepTexts::body(currentStep(), {
        .keyLegend = triggerKeyLegend(),
        .mode = triggerMode(),
        .bothPermissionsGranted = micStatus_ == Status::authorized && axGranted_,
        .hasDictated = hasDictated_,
    });
}

void WelcomeView::primaryAction()
{
    // tryIt always ends steps_, so the index never moves past the end.
    if (currentStep() == WelcomeStepKind::tryIt)
        onClose_();
    else
        setCurrentIndex(currentIndex_ + 1);
}

void WelcomeView::goBack()
{
    // Does nothing at index 0, where Back is hidden anyway.
    if (currentIndex_ >= 1)
        setCurrentIndex(currentIndex_ - 1);
}

void WelcomeView::setCurrentIndex(qsizetype index)
{
    currentIndex_ = index;
    // The new illustration is made before stateDidChange emits, so the page now shown gets the
    // updated state.
    showIllustration();
    restartPermissionsPolling();
    if (currentStep() == WelcomeStepKind::tryIt) {
        // The cutoff is reset on every entry, so only an insertion made after arriving counts;
        // hasDictated_ is never cleared, so "Done" stays once reached.
        tryStepStartedAt_ = QDateTime::currentDateTimeUtc();
        scheduleTryFieldFocus();
    }
    stateDidChange();
}

void WelcomeView::refreshPermissions()
{
    const Status micStatus = microphone().authorizationStatus();
    const bool axGranted = PermissionsManager::isAccessibilityFullyWorking();
    // Returns early when nothing changed, so a poll tick does not rewrite the labels or emit
    // stateChanged.
    if (micStatus == micStatus_ && axGranted == axGranted_)
        return;
    micStatus_ = micStatus;
    axGranted_ = axGranted;
    stateDidChange();
}

void WelcomeView::restartPermissionsPolling()
{
    // The old timer is destroyed first, so re-entering the step never leaves two timers running.
    stopPermissionsPolling();
    if (currentStep() != WelcomeStepKind::permissions)
        return;
    // Checks once right away, so the first answer does not wait a full interval.
    refreshPermissions();
    permissionsPollTimer_ = std::make_unique<QTimer>();
    permissionsPollTimer_->setInterval(permissionsPollInterval);
    connect(permissionsPollTimer_.get(), &QTimer::timeout, this, [this] {
        QMetaObject::invokeMethod(this, &WelcomeView::refreshPermissions, Qt::QueuedConnection);
    });
    permissionsPollTimer_->start();
}

void WelcomeView::stopPermissionsPolling()
{
    permissionsPollTimer_.reset();
}

void WelcomeView::scheduleTryFieldFocus()
{
    // Delayed by tryFieldFocusDelay (100 ms); only a live try-it page listens to the signal, and
    // the timer is tied to this view.
    QTimer::singleShot(tryFieldFocusDelay, this, &WelcomeView::tryFieldFocusRequested);
}

void WelcomeView::handleMicrophoneButton()
{
    // A denied or restricted status opens the microphone settings pane; any other status asks for
    // access.
    if (micStatus_ == Status::denied || micStatus_ == Status::restricted) {
        openPrivacyPane(microphonePaneAnchor);
        return;
    }
    // The answer may come on any thread; only the refresh, on the GUI thread, reads the outcome.
    microphone().requestAccess([view = QPointer<WelcomeView>(this)](bool) {
        // The QPointer skips the refresh if the view is gone; the bool answer is ignored because
        // the refresh reads the status itself.
        QMetaObject::invokeMethod(qGuiApp, [view] {
            if (view)
                view->refreshPermissions();
        }, Qt::QueuedConnection);
    });
}

void WelcomeView::openPrivacyPane(const QString& anchor)
{
    // StrictMode parsing makes a malformed address invalid, and an invalid URL opens nothing.
    const QUrl url(privacyPaneAddress + anchor, QUrl::StrictMode);
    if (url.isValid())
        platform::Service<platform::UrlOpener>::get().openURL(url);
}

void WelcomeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Permissions may have changed while the view was hidden, so they are read again on each show.
    refreshPermissions();
    restartPermissionsPolling();
    // Showing again on the try step moves the cutoff too, so an insertion made while the view was
    // hidden does not count.
    if (currentStep() == WelcomeStepKind::tryIt)
        tryStepStartedAt_ = QDateTime::currentDateTimeUtc();
}

void WelcomeView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Polling stops here; showEvent restarts it if the permissions step is current.
    stopPermissionsPolling();
}

void WelcomeView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), VoxtideTheme::canvas.resolved());
}

void WelcomeView::showIllustration()
{
    // The old page is removed and deleted before the new one is made, which ends its connections
    // to this view.
    if (illustration_ != nullptr) {
        illustrationArea_->removeWidget(illustration_);
        delete illustration_;
    }
    illustration_ = makeIllustration(currentStep());
    illustrationArea_->addWidget(illustration_);
}

QWidget* WelcomeView::makeIllustration(WelcomeStepKind step)
{
    switch (step) {
    case WelcomeStepKind::why:
        return new WelcomeWhyIllustration;
    case WelcomeStepKind::whereStep:
        return new WelcomeWhereIllustration;
    case WelcomeStepKind::how:
        return new WelcomeHowIllustration(*this);
    case WelcomeStepKind::permissions:
        return new WelcomePermissionsIllustration(*this);
    case WelcomeStepKind::tryIt:
        return new WelcomeTryItIllustration(*this);
    }
    // Reached only for a value that is none of the enumerators; a null page would then be added.
    return nullptr;
}

void WelcomeView::stateDidChange()
{
    title_->setText(stepTitle());
    body_->setText(stepBody());
    progress_->setStep(currentIndex_, qint64(steps_.size()));
    backButton_->setVisible(currentIndex_ >= 1);
    primaryButton_->setText(primaryButtonTitle());
    primaryButton_->setEnabled(!isPrimaryButtonDisabled());
    // Emitted last, so listeners that read the view see the texts and buttons already updated.
    emit stateChanged();
}
