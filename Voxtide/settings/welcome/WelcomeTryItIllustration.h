#pragma once

#include <QWidget>

class QPlainTextEdit;
class WelcomeLegendKeycap;
class WelcomeView;

// A text field to dictate into, with a placeholder while it is empty, above the trigger key's
// keycap, which lights up while a dictation records. The field takes the keyboard focus shortly
// after the page shows.
class WelcomeTryItIllustration : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 16;
    static constexpr int fieldPadding = 12;
    static constexpr int fieldMinimumHeight = 62;
    static constexpr qreal fieldRadius = 8;

    explicit WelcomeTryItIllustration(WelcomeView& view, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return editor_; }
    WelcomeLegendKeycap* keycap() const { return keycap_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void follow();
    void applyEditorColors();

    WelcomeView& view_;
    QPlainTextEdit* editor_;
    WelcomeLegendKeycap* keycap_;
};
