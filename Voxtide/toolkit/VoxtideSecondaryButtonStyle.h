#pragma once

#include "Voxtide/toolkit/VoxtideButtonStyle.h"

// The quiet action's look: ink text on a hairline fill, the same whether enabled or not (a disabled
// button still ignores clicks).
class VoxtideSecondaryButtonStyle final : public VoxtideButtonStyle {
    Q_OBJECT
public:
    static void apply(QPushButton* button) { install(button, new VoxtideSecondaryButtonStyle); }

protected:
    QColor fill(bool isEnabled) const override;
    QColor foreground(bool isEnabled) const override;
};
