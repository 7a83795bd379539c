#pragma once

#include "Voxtide/toolkit/VoxtideAccessibleWidget.h"
#include "Voxtide/toolkit/VoxtideColor.h"
#include "Voxtide/toolkit/VoxtideSymbols.h"

#include <QFont>
#include <QWidget>

// A symbol followed by one line of text, each in its own font and colour. Text too long for the
// width is cut short with an ellipsis, never wrapped. Assistive technologies read the whole text.
class SymbolLabel : public QWidget, public VoxtideAccessibleWidget::Source {
    Q_OBJECT
public:
    struct Look {
        VoxtideSymbols::Symbol symbol;
        QFont symbolFont;
        VoxtideColor symbolColor;
        QFont font;
        VoxtideColor textColor;
        int spacing;
    };

    SymbolLabel(QString text, Look look, QWidget* parent = nullptr);

    QString text() const { return text_; }
    // The text as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QAccessibleInterface* makeAccessible() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF symbolSize() const;
    qreal lineHeight() const;

    QString text_;
    Look look_;
};
