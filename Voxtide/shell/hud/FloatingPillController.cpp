/*
 * Drives the pill's one window through its modes. The constructor builds the panel around a
 * FloatingPillView that reads stateHolder_ and interaction_, connects the model signals listed
 * below to the panel's modelChanged, and places it. Each show call sets the mode, resizes and
 * recentres the panel, shows and raises it, then sets or fades its opacity; the inserted and error
 * pills also schedule hide() on the clock. hide() fades the opacity to zero, and only the end of
 * such a fade takes the window off screen.
 */
#include "Voxtide/shell/hud/FloatingPillController.h"

#include "Voxtide/shell/hud/FloatingPillView.h"
#include "Voxtide/shell/MediaTimingFunction.h"
#include "Voxtide/shell/hud/VoxtideHUDHostingView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

namespace {

constexpr int errorWidthPerCharacter = 8;
constexpr int errorWidthPadding = 64;

// Counts the grapheme boundaries after the start: an empty string gives 0, "abc" gives 3.
int characterCount(const QString& text)
{
    // User-perceived characters: an accented letter or an emoji counts once.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace

FloatingPillController& FloatingPillController::shared()
{
    // Never destroyed: the pill lives as long as the process, and its window must not outlive the
    // application object in a static destructor.
    static auto* const instance = new FloatingPillController();
    return *instance;
}

FloatingPillController::FloatingPillController(MainQueueClock& clock)
    : clock_(clock)
    , interaction_(clock)
{
    panel_ = std::make_unique<VoxtideHUDHostingView>(FloatingPillView(stateHolder_, interaction_));
    panel_->resize(defaultWidth, height);
    panel_->onHoverChange = [this](bool isOver) { interaction_.setIsPointerOver(isOver); };
    fade_ = std::make_unique<QPropertyAnimation>(panel_.get(), "opacity");
    // Only a fade whose target is 0, as hide() starts, hides the window; a finished fade-in leaves
    // it on screen.
    connect(fade_.get(), &QPropertyAnimation::finished, this, [this] {
        if (fade_->endValue().toDouble() <= 0)
            panel_->hide();
    });
    // Redraw at once what a model change changes on screen, and tell accessibility clients.
    VoxtideHUDHostingView* view = panel_.get();
    const auto changed = &VoxtideHUDHostingView::modelChanged;
    connect(&stateHolder_, &PillStateHolder::modeChanged, view, changed);
    connect(&interaction_, &VoxtideHUDInteraction::phaseChanged, view, changed);
    connect(&interaction_, &VoxtideHUDInteraction::cancelArmedChanged, view, changed);
    connect(&interaction_, &VoxtideHUDInteraction::isToggleModeChanged, view, changed);
    connect(&interaction_, &VoxtideHUDInteraction::isPointerOverChanged, view, changed);
    layoutPanel();
}

FloatingPillController::~FloatingPillController() = default;

int FloatingPillController::errorWidth(const QString& message)
{
    // Example: a 15-character message gives 8 × 15 + 64 = 184, raised to 240; 40 characters give
    // 384; 70 give 624, cut to 560.
    return std::max(defaultWidth, std::min(maximumWidth, errorWidthPerCharacter * characterCount(message) + errorWidthPadding));
}

void FloatingPillController::showListening()
{
    show(PillStateHolder::Mode::listening(), defaultWidth);
    appear(Appearance::fadeIn, listeningFadeIn);
}

void FloatingPillController::showTranscribing()
{
    show(PillStateHolder::Mode::transcribing(), defaultWidth);
    appear(Appearance::atOnce);
}

void FloatingPillController::showPasted()
{
    show(PillStateHolder::Mode::pasted(), defaultWidth);
    appear(Appearance::atOnce);
    dismissAfter(pastedHideDelay);
}

void FloatingPillController::showError(const QString& message)
{
    show(PillStateHolder::Mode::error(message), errorWidth(message));
    appear(Appearance::fadeIn, errorFadeIn);
    dismissAfter(errorHideDelay);
}

void FloatingPillController::show(PillStateHolder::Mode mode, int width)
{
    // Releases the work item of any dismissal scheduled by an earlier show before the new mode is
    // set; showPasted and showError then schedule their own.
    dismissWorkItem_.reset();
    stateHolder_.setMode(std::move(mode));
    layoutPanel(width);
    if (!panel_)
        return;
    panel_->show();
    panel_->raise();
}

void FloatingPillController::appear(Appearance appearance, std::chrono::milliseconds duration)
{
    if (!panel_)
        return;
    // A show during a fade-out keeps the pill: the fade-out is dropped and never orders it out.
    fade_->stop();
    // The fade starts from the current opacity, so a pill caught at 0.5 in a fade-out climbs from
    // 0.5 to 1 over the full duration.
    const double alpha = panel_->opacity();
    if (appearance == Appearance::atOnce || alpha >= 1) {
        panel_->setOpacity(1);
        return;
    }
    fade_->setDuration(static_cast<int>(duration.count()));
    fade_->setEasingCurve(MediaTimingFunction::easeOut());
    fade_->setStartValue(alpha);
    fade_->setEndValue(1.0);
    fade_->start();
}

void FloatingPillController::dismissAfter(std::chrono::milliseconds delay)
{
    if (!panel_)
        return;
    dismissWorkItem_ = clock_.schedule(delay, [this] { hide(); });
}

void FloatingPillController::hide()
{
    // Nothing to do once the pill is fully transparent, as after a finished fade-out.
    if (!panel_ || panel_->opacity() <= 0)
        return;
    fade_->stop();
    fade_->setDuration(static_cast<int>(fadeOut.count()));
    fade_->setEasingCurve(MediaTimingFunction::easeIn());
    fade_->setStartValue(panel_->opacity());
    fade_->setEndValue(0.0);
    fade_->start();
}

void FloatingPillController::layoutPanel(std::optional<int> width)
{
    if (!panel_)
        return;
    // Falls back to the first listed screen without a primary one, and leaves the geometry
    // unchanged when there are no screens.
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        const QList<QScreen*> screens = QGuiApplication::screens();
        if (screens.isEmpty())
            return;
        screen = screens.first();
    }
    const int panelWidth = width.value_or(defaultWidth);
    const QRect visible = screen->availableGeometry();
    // Example: a usable area at (0, 25) of 1440 × 875 with width 240 gives x = 0 + 720 − 120 = 600
    // and y = 25 + 875 − 64 − 38 = 798.
    const auto x = static_cast<int>(std::lround(visible.x() + visible.width() * 0.5 - panelWidth * 0.5));
    // Qt's y grows downward: the bottom edge stands 64 points above the usable area's bottom.
    const int y = visible.y() + visible.height() - bottomOffset - height;
    panel_->setGeometry(x, y, panelWidth, height);
}
