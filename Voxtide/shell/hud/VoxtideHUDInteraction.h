#pragma once

#include "Voxtide/shell/MainQueueClock.h"
#include "Voxtide/shell/hud/VoxtideHUDDot.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// What the heads-up pill offers to the mouse: whether a click finishes the dictation or cancels
// the transcription, the status dot's look and the action word shown while the pointer rests on
// the pill. A click cancels a transcription only once it has run for half a second, so a click
// meant for "Finish" cannot cancel the result by accident.
//
// Threads: GUI thread only. Every write of a field emits its signal, also when the value is unchanged.
class VoxtideHUDInteraction : public QObject {
    Q_OBJECT
public:
    enum class Phase { hidden, listening, transcribing };

    static constexpr std::chrono::milliseconds cancelArmingDelay { 500 };

    explicit VoxtideHUDInteraction(MainQueueClock& clock = MainQueueClock::system(), QObject* parent = nullptr);

    bool isPointerOver() const { return isPointerOver_; }
    void setIsPointerOver(bool isPointerOver);
    Phase phase() const { return phase_; }
    bool cancelArmed() const { return cancelArmed_; }
    bool isToggleMode() const { return isToggleMode_; }
    void setIsToggleMode(bool isToggleMode);

    std::function<void()> onFinish = [] {};
    std::function<void()> onCancel = [] {};

    bool canFinish() const;
    bool canCancel() const;
    VoxtideHUDDot::Look dotLook() const;
    std::optional<QString> actionWord() const;

    void setPhase(Phase newPhase);
    // The pill's click.
    void performAction();

signals:
    void isPointerOverChanged();
    void phaseChanged();
    void cancelArmedChanged();
    void isToggleModeChanged();

private:
    void setCancelArmed(bool cancelArmed);

    MainQueueClock& clock_;
    bool isPointerOver_ = false;
    Phase phase_ = Phase::hidden;
    bool cancelArmed_ = false;
    bool isToggleMode_ = false;
    std::unique_ptr<MainQueueClock::Work> armTask_;
};
