/*
 * Maps each welcome step to a fixed title and to a body text, some of which are built from the
 * trigger key's legend, the trigger mode and how far the flow has got. Both functions depend only
 * on their arguments, so the view can call them again on every state change and get text that
 * matches the current state.
 */
#include "Voxtide/settings/welcome/WelcomeStepTexts.h"

QString WelcomeStepTexts::title(WelcomeStepKind step)
{
    switch (step) {
    case WelcomeStepKind::why:
        return "Give your hands a break.";
    case WelcomeStepKind::whereStep:
        return "It lives in the system tray.";
    case WelcomeStepKind::how:
        return "One key, two ways to use it.";
    case WelcomeStepKind::permissions:
        return "Two permissions, asked once.";
    case WelcomeStepKind::tryIt:
        return "Try it.";
    }
    // Reached only for a value that is none of the enumerators, such as a cast integer; the caller
    // then gets an empty title.
    return {};
}

QString WelcomeStepTexts::body(WelcomeStepKind step, const State& state)
{
    // Any mode other than hold gets the tap wording below.
    const bool isHold = state.mode == TriggerMode::hold;
    switch (step) {
    case WelcomeStepKind::why:
        return "Coding with AI means explaining things, at length, all day. That is a lot of typing, "
               "and finger joints notice. Voxtide was built by a developer whose hands started to hurt: "
               "you talk, it types.";
    case WelcomeStepKind::whereStep:
        return "Look for the keycap in your panel's system tray. It turns solid while the microphone is "
               "on, and only then. Click it for settings or to quit.";
    case WelcomeStepKind::how:
        // The parentheses let the shared advice follow either sentence; e.g. with legend F5 in
        // hold mode this gives "Hold F5 while you talk, then let go. Pick whichever…".
        return (isHold ? "Hold " + state.keyLegend + " while you talk, then let go."
                       : "Tap " + state.keyLegend + " to start, tap again to finish.")
            + " Pick whichever is kinder to your hands. You can change the key or the mode any time in Settings.";
    case WelcomeStepKind::permissions:
        // One combined flag, so a single missing permission keeps the request wording.
        return state.bothPermissionsGranted
            ? "Both granted. You will not be asked again."
            : "Your desktop needs your say-so before Voxtide can listen and type for you. Grant both to continue.";
    case WelcomeStepKind::tryIt:
        // Once a dictation has landed, the closing line replaces the instructions in either mode.
        if (state.hasDictated)
            return "That is all there is. Voxtide stays in the system tray until you need it.";
        return isHold ? "Click into the field, hold " + state.keyLegend + " and say something. Let go when you are done."
                      : "Click into the field, tap " + state.keyLegend + " and say something. Tap again when you are done.";
    }
    // Reached only for a value that is none of the enumerators; the caller gets an empty body.
    return {};
}
