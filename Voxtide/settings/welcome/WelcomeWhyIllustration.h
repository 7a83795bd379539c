#pragma once

#include "Voxtide/toolkit/VoxtideAccessibleWidget.h"

#include <QWidget>

// A keyboard of blank keys: two rows of nine and a row with a space bar between two wide keys.
// Assistive technologies see one picture, not its blank keys.
class WelcomeWhyIllustration : public QWidget, public VoxtideAccessibleWidget::Source {
    Q_OBJECT
public:
    static constexpr int spacing = 8;
    static constexpr int keysPerRow = 9;
    static constexpr int keySide = 40;
    static constexpr int wideKeyWidth = 88;
    static constexpr int spaceBarWidth = 232;

    explicit WelcomeWhyIllustration(QWidget* parent = nullptr);

    QAccessibleInterface* makeAccessible() override;
};
