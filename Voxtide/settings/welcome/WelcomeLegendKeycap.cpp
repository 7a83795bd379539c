/*
 * Wraps a toolkit keycap at a fixed size and swaps in a new keycap whenever the legend changes,
 * carrying over its live state. The live accessors forward to whichever keycap is current.
 */
#include "Voxtide/settings/welcome/WelcomeLegendKeycap.h"

#include "Voxtide/toolkit/VoxtideKeycap.h"

#include <QVBoxLayout>

WelcomeLegendKeycap::WelcomeLegendKeycap(const QString& legend, bool isLive, QWidget* parent)
    : QWidget(parent)
    , legend_(legend)
    , keycap_(new VoxtideKeycap(legend, isLive, keycapWidth, keycapHeight))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(keycap_);
    setFixedSize(keycapWidth, keycapHeight);
}

void WelcomeLegendKeycap::setLegend(const QString& legend)
{
    // An equal legend returns early, so no keycap is rebuilt.
    if (legend_ == legend)
        return;
    legend_ = legend;
    // The toolkit's keycap takes its legend once: a new legend is a new keycap.
    auto* replacement = new VoxtideKeycap(legend, keycap_->isLive(), keycapWidth, keycapHeight);
    // replaceWidget hands back the layout item that held the old keycap. Deleting it frees only
    // the item; the old widget is deleted next.
    delete layout()->replaceWidget(keycap_, replacement);
    delete keycap_;
    keycap_ = replacement;
}

bool WelcomeLegendKeycap::isLive() const
{
    return keycap_->isLive();
}

void WelcomeLegendKeycap::setLive(bool isLive)
{
    keycap_->setLive(isLive);
}
