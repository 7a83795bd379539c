#include "Voxtide/shell/guide/AccessibilityOverlayController.h"

#include "Voxtide/platform/PlatformService.h"
#include "Voxtide/platform/UrlOpener.h"
#include "Voxtide/shell/MediaTimingFunction.h"
#include "Voxtide/shell/NotificationCenter.h"
#include "Voxtide/shell/PermissionsManager.h"
#include "Voxtide/shell/guide/AccessibilityOverlayBarView.h"
#include "Voxtide/shell/guide/AccessibilityOverlayPanel.h"
#include "Voxtide/shell/guide/DraggableAppIcon.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <algorithm>
#include <cmath>

AccessibilityOverlayController& AccessibilityOverlayController::shared()
{
    // Never destroyed: its window must not outlive the application object in a static destructor.
    static auto* const instance = new AccessibilityOverlayController();
    return *instance;
}

AccessibilityOverlayController::AccessibilityOverlayController(MainQueueClock& clock)
    : clock_(clock)
{
}

AccessibilityOverlayController::~AccessibilityOverlayController() = default;

void AccessibilityOverlayController::show(bool openSettings)
{
    if (openSettings)
        openAccessibilitySettings();
    setGranted(PermissionsManager::isAccessibilityFullyWorking());
    if (isGranted_)
        return;
    if (panel_ && panel_->isVisible()) {
        // Up already (or fading out after a close): the poll and the timeout go on unchanged.
        panel_->raise();
        return;
    }
    buildPanel();
    placePanel();
    panel_->setWindowOpacity(0);
    panel_->show();
    panel_->raise();
    fade(1, fadeDuration, MediaTimingFunction::easeOut());
    startPolling();
}

void AccessibilityOverlayController::dismiss()
{
    pollTimer_.reset();
    autoDismissWorkItem_.reset();
    // A dismissal due after an earlier grant must not close a guide shown again since.
    grantedDismissWorkItem_.reset();
    if (!panel_)
        return;
    fade(0, fadeDuration, MediaTimingFunction::easeIn());
    const QPointer<AccessibilityOverlayPanel> fading = panel_.get();
    connect(fade_, &QPropertyAnimation::finished, this, [this, fading] {
        QMetaObject::invokeMethod(this, [this, fading] {
            if (fading.isNull())
                return;
            fading->hide();
            if (panel_.get() == fading)
                dropPanel();
        }, Qt::QueuedConnection);
    });
}

void AccessibilityOverlayController::openAccessibilitySettings()
{
    auto& opener = platform::Service<platform::UrlOpener>::get();
    if (!opener.openURL(QUrl(settingsPane)))
        opener.openURL(QUrl(legacySettingsPane));
}

void AccessibilityOverlayController::setGranted(bool value)
{
    if (value == isGranted_)
        return;
    isGranted_ = value;
    emit isGrantedChanged();
}

void AccessibilityOverlayController::buildPanel()
{
    auto* content = new AccessibilityOverlayBarView(*this);
    content->setGeometry(0, 0, panelWidth, panelHeight);
    dropPanel();
    panel_ = std::make_unique<AccessibilityOverlayPanel>(content, [content] { return content->outline(); });
    panel_->setGeometry(0, 0, panelWidth, panelHeight);
}

void AccessibilityOverlayController::dropPanel()
{
    if (!panel_)
        return;
    // The poll, the dismissal and the fade also run inside a drag of the icon, whose event loop
    // runs in the icon's own mouse handling: the panel, and the icon in it, go once it has returned.
    const DraggableAppIcon* icon = panel_->findChild<DraggableAppIcon*>();
    if (icon == nullptr || !icon->isDragging()) {
        panel_.reset();
        return;
    }
    AccessibilityOverlayPanel* const panel = panel_.release();
    connect(icon, &DraggableAppIcon::dragEnded, panel, &QObject::deleteLater);
}

QPoint AccessibilityOverlayController::panelOrigin(const QRect& available)
{
    const QRectF visible = available;
    const double x = visible.center().x() - panelWidth / 2.0;
    // Qt's y grows downward: the bottom edge goes below the middle, but stays above the margin.
    const double bottom = std::min(visible.center().y() + belowMiddle, visible.bottom() - bottomMargin);
    return { static_cast<int>(std::lround(x)), static_cast<int>(std::lround(bottom)) - panelHeight };
}

void AccessibilityOverlayController::placePanel()
{
    // Without a screen the panel stays at the origin.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        panel_->move(panelOrigin(screen->availableGeometry()));
    panel_->update();
}

void AccessibilityOverlayController::fade(double to, std::chrono::milliseconds duration, const QEasingCurve& curve)
{
    // A fade replaces the one running, from the opacity reached so far.
    if (fade_)
        fade_->stop();
    delete fade_;
    fade_ = new QPropertyAnimation(panel_.get(), "windowOpacity", panel_.get());
    fade_->setDuration(static_cast<int>(duration.count()));
    fade_->setEasingCurve(curve);
    fade_->setStartValue(panel_->windowOpacity());
    fade_->setEndValue(to);
    fade_->start();
}

void AccessibilityOverlayController::startPolling()
{
    schedulePollTick();
    autoDismissWorkItem_ = clock_.schedule(autoDismissDelay, [this] { dismiss(); });
}

void AccessibilityOverlayController::schedulePollTick()
{
    pollTimer_ = clock_.schedule(pollInterval, [this] {
        schedulePollTick();
        checkGrant();
    });
}

void AccessibilityOverlayController::checkGrant()
{
    if (!PermissionsManager::isAccessibilityFullyWorking())
        return;
    setGranted(true);
    pollTimer_.reset();
    NotificationCenter::defaultCenter().post(accessibilityGranted);
    grantedDismissWorkItem_ = clock_.schedule(grantedDismissDelay, [this] { dismiss(); });
}
