/*
 * Places the trigger keycap on the left and, beside it, the mode control above the mode timeline,
 * with the row centred in the widget. Mode picks are written through the WelcomeView, and
 * everything shown is read back from it. On each stateChanged, follow copies the view's legend and
 * mode into the keycap, the control and the timeline.
 */
#include "Voxtide/settings/welcome/WelcomeHowIllustration.h"

#include "Voxtide/settings/welcome/WelcomeLegendKeycap.h"
#include "Voxtide/settings/welcome/WelcomeModeTimeline.h"
#include "Voxtide/settings/welcome/WelcomeView.h"
#include "Voxtide/toolkit/VoxtideSegmentedControl.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

WelcomeHowIllustration::WelcomeHowIllustration(WelcomeView& view, QWidget* parent)
    : QWidget(parent)
    , view_(view)
    , keycap_(new WelcomeLegendKeycap(view.triggerKeyLegend(), false))
    , modeControl_(new VoxtideSegmentedControl(
          {{triggermode::rawValue(TriggerMode::hold), QStringLiteral("Hold")},
              {triggermode::rawValue(TriggerMode::toggle), QStringLiteral("Toggle")}},
          triggermode::rawValue(view.triggerMode())))
    , timeline_(new WelcomeModeTimeline(view.triggerMode(), WelcomeView::timelineWidth))
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setSpacing(spacing);
    row->addWidget(keycap_, 0, Qt::AlignVCenter);
    auto* controls = new QVBoxLayout;
    controls->setSpacing(controlSpacing);
    controls->addWidget(modeControl_, 0, Qt::AlignLeft);
    controls->addWidget(timeline_, 0, Qt::AlignLeft);
    row->addLayout(controls);
    outer->addLayout(row);
    outer->setAlignment(row, Qt::AlignCenter);

    connect(modeControl_, &VoxtideSegmentedControl::activated, this, [this](const QVariant& value) {
        // The pick goes only to the view; the timeline changes later, in follow, when the view
        // emits stateChanged.
        view_.setTriggerMode(triggermode::fromRawValue(value.toString()));
    });
    connect(&view_, &WelcomeView::stateChanged, this, &WelcomeHowIllustration::follow);
}

void WelcomeHowIllustration::follow()
{
    // setLegend and setMode return early on an unchanged value, so a stateChanged that changes
    // neither rebuilds nothing.
    keycap_->setLegend(view_.triggerKeyLegend());
    modeControl_->setSelection(triggermode::rawValue(view_.triggerMode()));
    timeline_->setMode(view_.triggerMode());
}
