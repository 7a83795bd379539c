#pragma once

#include "Voxtide/toolkit/VoxtideAccessibleWidget.h"
#include "Voxtide/toolkit/VoxtideColor.h"

#include <QFont>
#include <QString>
#include <QWidget>

// Centred text that wraps at its width, in a theme font and colour, cut after a number of lines.
// The colour is resolved when painting, so the text follows the desktop's appearance. Assistive
// technologies read the whole text, in the role given (a heading, say).
class WelcomeText : public QWidget, public VoxtideAccessibleWidget::Source {
    Q_OBJECT
public:
    WelcomeText(const QFont& font, VoxtideColor color, int maximumLines,
        QAccessible::Role role = QAccessible::StaticText, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QAccessibleInterface* makeAccessible() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The width the text takes when there is room: its one-line width, at most the maximum width.
    int preferredWidth() const;

    QString text_;
    VoxtideColor color_;
    int maximumLines_;
    QAccessible::Role role_;
};
