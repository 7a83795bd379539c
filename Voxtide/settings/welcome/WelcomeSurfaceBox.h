#pragma once

#include "Voxtide/toolkit/VoxtideColor.h"

#include <QWidget>

// A rounded box on the surface colour with a 1-point outline inside its edge, holding what is laid
// out in it.
class WelcomeSurfaceBox : public QWidget {
    Q_OBJECT
public:
    WelcomeSurfaceBox(qreal cornerRadius, VoxtideColor outline, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal cornerRadius_;
    VoxtideColor outline_;
};
