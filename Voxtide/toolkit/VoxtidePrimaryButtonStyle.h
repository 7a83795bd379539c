#pragma once

#include "Voxtide/toolkit/VoxtideButtonStyle.h"

// The forward action's look: canvas text on an ink fill; disabled, secondary ink on a hairline fill.
class VoxtidePrimaryButtonStyle final : public VoxtideButtonStyle {
    Q_OBJECT
public:
    static void apply(QPushButton* button) { install(button, new VoxtidePrimaryButtonStyle); }

protected:
    QColor fill(bool isEnabled) const override;
    QColor foreground(bool isEnabled) const override;
};
