#pragma once

#include <QWidget>

class VoxtideSegmentedControl;
class WelcomeLegendKeycap;
class WelcomeModeTimeline;
class WelcomeView;

// The trigger key as a large keycap beside the mode control and a timeline of the chosen mode.
// Picking a mode stores it at once.
class WelcomeHowIllustration : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 24;
    static constexpr int controlSpacing = 12;

    explicit WelcomeHowIllustration(WelcomeView& view, QWidget* parent = nullptr);

    WelcomeLegendKeycap* keycap() const { return keycap_; }
    VoxtideSegmentedControl* modeControl() const { return modeControl_; }
    WelcomeModeTimeline* timeline() const { return timeline_; }

private:
    void follow();

    WelcomeView& view_;
    WelcomeLegendKeycap* keycap_;
    VoxtideSegmentedControl* modeControl_;
    WelcomeModeTimeline* timeline_;
};
