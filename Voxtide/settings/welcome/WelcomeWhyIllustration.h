#pragma once

#include <QWidget>

// A keyboard of blank keys: two rows of nine and a row with a space bar between two wide keys.
class WelcomeWhyIllustration : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 8;
    static constexpr int keysPerRow = 9;
    static constexpr int keySide = 40;
    static constexpr int wideKeyWidth = 88;
    static constexpr int spaceBarWidth = 232;

    explicit WelcomeWhyIllustration(QWidget* parent = nullptr);
};
