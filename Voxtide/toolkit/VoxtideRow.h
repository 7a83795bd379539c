#pragma once

#include "Voxtide/toolkit/VoxtideAccessibleWidget.h"

#include <QString>
#include <QWidget>

// One option of a card: a name over a one-line description at the leading side, the control at the
// trailing side. The text keeps its width before the control's: a description too long for the
// space left is cut short on its one line, and the name never is. Assistive technologies read
// the name and the whole description as two texts before the control; a control that says no
// words of its own (a switch, a chooser) is named by the row's name, and every control is
// described by the row's description.
class VoxtideRow : public QWidget, public VoxtideAccessibleWidget::Source {
    Q_OBJECT
public:
    static constexpr int sideMargin = 16;
    static constexpr int verticalMargin = 12;
    static constexpr int spacing = 16;
    // The least room between the text and the control: the stack's spacing on both sides of a
    // spacer of at least 16.
    static constexpr int minimumGap = spacing + 16 + spacing;
    static constexpr int textSpacing = 2;

    VoxtideRow(QString name, QString description, QWidget* control, QWidget* parent = nullptr);

    QWidget* control() const { return control_; }
    QString name() const { return name_; }
    QString description() const { return description_; }
    // Replaces the description (it follows a setting, say).
    void setDescription(QString description);
    // The description as drawn at the current width.
    QString shownDescription() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QAccessibleInterface* makeAccessible() override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QSize controlSize() const;
    int nameWidth() const;
    int descriptionWidth() const;
    int textHeight() const;
    int nameHeight() const;
    QSize rowSize(int textWidth) const;
    QRect nameRect() const;
    QRect descriptionRect() const;
    void placeControl();

    QString name_;
    QString description_;
    QWidget* control_;
};
