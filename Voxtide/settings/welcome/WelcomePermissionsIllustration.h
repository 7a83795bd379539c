#pragma once

#include <QWidget>

class QVBoxLayout;
class VoxtideRow;
class WelcomeView;

// The two permissions in one card, each with a badge once granted, else a button that asks for
// it or leads to where it is granted.
class WelcomePermissionsIllustration : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 14;

    explicit WelcomePermissionsIllustration(WelcomeView& view, QWidget* parent = nullptr);

    VoxtideRow* microphoneRow() const { return microphoneRow_; }
    VoxtideRow* accessibilityRow() const { return accessibilityRow_; }

private:
    // What a row's control offers.
    enum class Offer { granted, ask, openSettings };

    void follow();
    Offer microphoneOffer() const;
    Offer accessibilityOffer() const;
    VoxtideRow* makeMicrophoneRow(Offer offer);
    VoxtideRow* makeAccessibilityRow(Offer offer);
    void replaceRow(VoxtideRow*& row, VoxtideRow* replacement);

    WelcomeView& view_;
    QVBoxLayout* card_;
    VoxtideRow* microphoneRow_ = nullptr;
    VoxtideRow* accessibilityRow_ = nullptr;
    Offer shownMicrophoneOffer_;
    Offer shownAccessibilityOffer_;
};
