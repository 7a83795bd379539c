#pragma once

#include "Voxtide/toolkit/VoxtideColor.h"
#include "Voxtide/toolkit/VoxtideSymbols.h"

#include <QAbstractButton>
#include <QFont>
#include <optional>

// The settings window's own plain buttons: an optional symbol and a title side by side, on an
// optional rounded fill, without the desktop's bezel. The look says which fonts, colours and
// insets; the caller wraps a button that takes keyboard focus in a focus ring.
class SettingsButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int symbolSpacing = 4;

    struct Look {
        QFont font;
        VoxtideColor foreground;
        std::optional<VoxtideColor> fill = std::nullopt;
        std::optional<VoxtideSymbols::Symbol> symbol = std::nullopt;
        QFont symbolFont = QFont();
        int sideInset = 0;
        int verticalInset = 0;
        // 0: the content's height plus the vertical insets.
        int height = 0;
        qreal radius = 0;
        // Only the title takes clicks, not the insets and the fill around it.
        bool titleTakesClicksOnly = false;
    };

    SettingsButton(const QString& title, Look look, QWidget* parent = nullptr);

    // Where the title is drawn.
    QRect titleRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    QSizeF symbolSize() const;
    QSizeF titleSize() const;
    qreal contentWidth() const;

    Look look_;
};
