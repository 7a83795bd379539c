#pragma once

#include "Voxtide/shell/hud/PillStateHolder.h"
#include "Voxtide/shell/hud/VoxtideHUDDot.h"
#include "Voxtide/shell/hud/VoxtideHUDInteraction.h"

#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

// The pill's content, drawn from the pill's state and the interaction model for one moment: a
// capsule holding, by mode, the status dot, the level bars and the label, or a symbol and a text.
// The capsule is as large as its content plus a margin and sits centred in the panel.
//
// Threads: GUI thread only.
class FloatingPillView {
public:
    struct Moment {
        double t = 0;                        // seconds since 1 January 2001, 00:00 UTC
        VoxtideHUDDot::Clock::time_point now; // for the dot's breathing
    };

    // What the models make the pill show, apart from the motion that the time drives: two equal
    // faces draw the same still parts.
    struct Face {
        PillStateHolder::Mode mode;
        QString word;
        std::optional<QString> actionWord;
        VoxtideHUDDot::Look dotLook;

        bool operator==(const Face&) const = default;
    };

    FloatingPillView(PillStateHolder& stateHolder, VoxtideHUDInteraction& interaction);

    static Moment currentMoment();

    // The view was put on screen at now.
    void didAppear(VoxtideHUDDot::Clock::time_point now);

    void paint(QPainter& painter, const QRectF& bounds, const Moment& moment) const;
    // The capsule inside bounds: its whole area takes clicks.
    QRectF capsule(const QRectF& bounds) const;
    // The capsule's outline: the view draws nothing outside it.
    QPainterPath outline(const QRectF& bounds) const;
    // The part of bounds that changes from frame to frame by itself (the breathing dot and the
    // level bars); everything else changes only with the models. Empty when nothing moves.
    QRectF animatedArea(const QRectF& bounds) const;
    // A single click anywhere in the capsule.
    void click();

    // Accessibility: a button exactly when a click does something, and its label.
    bool isButton() const;
    QString accessibilityLabel() const;

    // "Transcribing…" while transcribing, "Listening…" otherwise.
    QString word() const;

    Face face() const;

private:
    enum class ItemKind { dot, bars, label, symbol, text };
    struct Item {
        ItemKind kind;
        QSizeF size;
    };
    struct FittedText {
        QString text;
        qreal scale = 1;
        QSizeF size;
    };

    struct LaidOutItems {
        PillStateHolder::Mode mode;
        QString word;
        std::optional<QString> actionWord;
        qreal availableWidth = 0;
        std::vector<Item> items;
    };

    // The stack for what the pill shows now, measured again only when that changes: the frames
    // in between move the dot and the bars and measure no text.
    const std::vector<Item>& items(qreal availableWidth) const;
    std::vector<Item> measuredItems(qreal availableWidth) const;
    QSizeF stackSize(const std::vector<Item>& items) const;
    QRectF capsule(const QRectF& bounds, const std::vector<Item>& stack) const;
    FittedText fittedText(qreal availableWidth) const;
    // Calls visit(item, frame) for each item of the stack laid out in bounds.
    template <class Visit>
    void layOut(const QRectF& bounds, Visit visit) const;
    void paintItem(QPainter& painter, const Item& item, const QRectF& frame, const QRectF& bounds, const Moment& moment) const;

    PillStateHolder& stateHolder_;
    VoxtideHUDInteraction& interaction_;
    VoxtideHUDDot dot_;
    mutable std::optional<LaidOutItems> laidOut_;
};
