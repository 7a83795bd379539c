#pragma once

#include "Voxtide/shell/MainQueueClock.h"
#include "Voxtide/shell/hud/PillStateHolder.h"
#include "Voxtide/shell/hud/VoxtideHUDInteraction.h"

#include <QObject>
#include <QPropertyAnimation>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

class VoxtideHUDHostingView;

// Owns the heads-up pill: builds its panel once, places it centred near the bottom of the screen,
// shows it listening, transcribing, "Inserted" or with an error, with short fades, and hides it
// by itself a little after "Inserted" and after an error.
//
// Threads: GUI thread only.
class FloatingPillController : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultWidth = 240;
    static constexpr int maximumWidth = 560;
    static constexpr int height = 38;
    static constexpr int bottomOffset = 64;
    static constexpr std::chrono::milliseconds listeningFadeIn { 180 };
    static constexpr std::chrono::milliseconds errorFadeIn { 200 };
    static constexpr std::chrono::milliseconds fadeOut { 220 };
    static constexpr std::chrono::milliseconds pastedHideDelay { 1200 };
    static constexpr std::chrono::milliseconds errorHideDelay { 3000 };

    // The process's pill, made on first use and kept until the process ends.
    static FloatingPillController& shared();

    explicit FloatingPillController(MainQueueClock& clock = MainQueueClock::system());
    ~FloatingPillController() override;

    VoxtideHUDInteraction& interaction() { return interaction_; }
    PillStateHolder& stateHolder() { return stateHolder_; }
    // The pill's window (for the program's own checks and tests).
    VoxtideHUDHostingView* panel() const { return panel_.get(); }

    void showListening();
    void showTranscribing();
    void showPasted();
    void showError(const QString& message);
    void hide();

    // Sizes the panel (width, or the default) and centres it near the bottom of the screen.
    void layoutPanel(std::optional<int> width = std::nullopt);

    // The pill's width for an error message: room for the text, between 240 and 560 points.
    static int errorWidth(const QString& message);

private:
    enum class Appearance { fadeIn, atOnce };

    void show(PillStateHolder::Mode mode, int width);
    void appear(Appearance appearance, std::chrono::milliseconds duration = {});
    void dismissAfter(std::chrono::milliseconds delay);

    MainQueueClock& clock_;
    VoxtideHUDInteraction interaction_;
    std::unique_ptr<VoxtideHUDHostingView> panel_;
    PillStateHolder stateHolder_;
    std::unique_ptr<MainQueueClock::Work> dismissWorkItem_;
    std::unique_ptr<QPropertyAnimation> fade_;
};
