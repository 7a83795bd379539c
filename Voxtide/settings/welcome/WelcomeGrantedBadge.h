/*
 * A badge that cannot shrink: its minimum size equals its preferred size, so layouts never squeeze
 * the check mark or the text.
 */
#pragma once

#include "Voxtide/toolkit/VoxtideAccessibleWidget.h"

#include <QWidget>

// A check mark beside "Granted": a permission needs nothing more.
class WelcomeGrantedBadge : public QWidget, public VoxtideAccessibleWidget::Source {
    Q_OBJECT
public:
    static constexpr int spacing = 4;

    explicit WelcomeGrantedBadge(QWidget* parent = nullptr);

    QString text() const { return text_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QAccessibleInterface* makeAccessible() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF symbolSize() const;

    QString text_;
};
