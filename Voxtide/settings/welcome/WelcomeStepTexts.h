#pragma once

#include "Voxtide/settings/welcome/WelcomeStepKind.h"
#include "Voxtide/shell/keys/TriggerMode.h"

#include <QString>

// The title and the body text of each welcome step.
class WelcomeStepTexts {
public:
    WelcomeStepTexts() = delete;

    // What the body texts depend on besides the step.
    struct State {
        QString keyLegend;
        TriggerMode mode = TriggerMode::toggle;
        bool bothPermissionsGranted = false;
        bool hasDictated = false;
    };

    static QString title(WelcomeStepKind step);
    static QString body(WelcomeStepKind step, const State& state);
};
