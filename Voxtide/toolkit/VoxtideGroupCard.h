#pragma once

#include "Voxtide/toolkit/VoxtideAccessibleWidget.h"

#include <QString>
#include <QWidget>

class QVBoxLayout;

// A caption above a rounded box that holds rows and dividers, top to bottom. The box adds no inner
// margin: rows and dividers bring their own. Assistive technologies see a group named by the
// caption, the caption's text and then the rows.
class VoxtideGroupCard : public QWidget, public VoxtideAccessibleWidget::Source {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 14;
    static constexpr int captionSpacing = 8;

    explicit VoxtideGroupCard(QString title, QWidget* parent = nullptr);

    // Appends a row, a divider or any other widget to the box.
    void addContent(QWidget* widget);

    QString title() const { return title_; }
    // Where the rounded box lies, below the caption.
    QRect boxRect() const;
    // The caption's line.
    QRect captionRect() const;

    QAccessibleInterface* makeAccessible() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int captionHeight() const;

    QString title_;
    QVBoxLayout* box_;
};
