#pragma once

#include "Voxtide/shell/MainQueueClock.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QPointer>
#include <chrono>
#include <memory>

class AccessibilityOverlayPanel;
class QEasingCurve;
class QPropertyAnimation;

// The accessibility guide: opens the desktop's Accessibility settings and floats a small bar over
// the lower middle of the screen that shows the program's icon to drag into the list of allowed
// applications. Twice a second it checks whether access works; once it does, the bar says so,
// "VoxtideAccessibilityGranted" is posted and the bar fades away shortly after. Without a grant it
// closes by itself after three minutes.
//
// Threads: GUI thread only.
class AccessibilityOverlayController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isGranted READ isGranted NOTIFY isGrantedChanged)
public:
    // Posted on the default notification centre once for each grant the poll sees.
    static constexpr auto accessibilityGranted = "VoxtideAccessibilityGranted";
    static constexpr auto settingsPane = "x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_Accessibility";
    static constexpr auto legacySettingsPane = "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

    static constexpr std::chrono::milliseconds pollInterval { 500 };
    static constexpr std::chrono::milliseconds autoDismissDelay { std::chrono::seconds(180) };
    static constexpr std::chrono::milliseconds grantedDismissDelay { 1200 };
    static constexpr std::chrono::milliseconds fadeDuration { 200 };
    static constexpr int panelWidth = 420;
    static constexpr int panelHeight = 72;
    // The bar's bottom edge stands this far below the middle of the usable screen area ...
    static constexpr int belowMiddle = 240;
    // ... but never closer than this to the area's bottom.
    static constexpr int bottomMargin = 60;

    // The process's guide, made on first use and kept until the process ends.
    static AccessibilityOverlayController& shared();

    explicit AccessibilityOverlayController(MainQueueClock& clock = MainQueueClock::system());
    ~AccessibilityOverlayController() override;

    // Opens the settings pane when asked, then shows the guide unless access already works. While
    // the guide is up it only brings it to the front.
    void show(bool openSettings);
    // Stops watching for the grant and fades the guide out.
    void dismiss();
    // Whether the last probe of show() or of the poll found access working.
    bool isGranted() const { return isGranted_; }

    void openAccessibilitySettings();

    // Where the panel goes in a screen's usable area: centred, its bottom edge below the middle.
    static QPoint panelOrigin(const QRect& available);

    // The guide's window while it exists (for the program's own checks and tests).
    AccessibilityOverlayPanel* panel() const { return panel_.get(); }

signals:
    void isGrantedChanged();

private:
    void setGranted(bool value);
    void buildPanel();
    void dropPanel();
    void placePanel();
    void fade(double to, std::chrono::milliseconds duration, const QEasingCurve& curve);
    void startPolling();
    void schedulePollTick();
    void checkGrant();

    MainQueueClock& clock_;
    bool isGranted_ = false;
    std::unique_ptr<AccessibilityOverlayPanel> panel_;
    std::unique_ptr<MainQueueClock::Work> pollTimer_;
    std::unique_ptr<MainQueueClock::Work> autoDismissWorkItem_;
    std::unique_ptr<MainQueueClock::Work> grantedDismissWorkItem_;
    QPointer<QPropertyAnimation> fade_;
};
