/*
 * Turns the pill's state into a horizontal stack of items, each a kind and a size, chosen by mode.
 * The stack is cached in laidOut_ and measured again only when the mode, phase word, action word
 * or available width changes. capsule() sizes a capsule to the stack plus margins and centres it
 * in the bounds; layOut() places the items across it from the left margin, and paint() and
 * animatedArea() both work from that layout. Text is the only item whose size can depend on the
 * width, and only error text shrinks or is cut to fit.
 */
#include "Voxtide/shell/hud/FloatingPillView.h"

#include "Voxtide/toolkit/VoxtideSymbols.h"
#include "Voxtide/toolkit/VoxtideTheme.h"
#include "Voxtide/shell/hud/VoxtideHUDLabel.h"
#include "Voxtide/shell/hud/VoxtideHUDLevelBars.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

using Kind = PillStateHolder::Mode::Kind;

constexpr qreal stackSpacing = 12;
constexpr qreal horizontalMargin = 18;
constexpr qreal verticalMargin = 10;
constexpr qreal strokeWidth = 1;
constexpr qreal symbolPointSize = 14;
constexpr qreal pastedTextSize = 13;
constexpr qreal errorTextSize = 12;
constexpr qreal minimumTextScale = 0.8;
// 1 January 2001, 00:00 UTC, in seconds since the Unix epoch.
constexpr std::chrono::seconds referenceDate { 978307200 };

QFont semiboldSystemFont(qreal pointSize)
{
    return VoxtideTheme::systemFont(pointSize, QFont::DemiBold);
}

QSizeF symbolSize(VoxtideSymbols::Symbol symbol)
{
    return VoxtideSymbols::size(symbol, semiboldSystemFont(symbolPointSize));
}

// Whether rect lies wholly inside the capsule that fills bounds (wider than high). Worked out
// rather than through a path, since it is asked on every frame.
bool capsuleContains(const QRectF& bounds, const QRectF& rect)
{
    // The radius is half the height; left and right are the centres of the two end circles, joined
    // by a straight band. Example: bounds 0,0 200 × 40 give radius 20 and centres from x 20 to
    // 180; corner (5, 5) lies 15 left of the band and 15 above the middle, 450 > 400, so it is
    // outside.
    const qreal radius = bounds.height() / 2;
    const qreal left = bounds.left() + radius;
    const qreal right = bounds.right() - radius;
    // A bounds narrower than high has no band at all, and nothing is reported inside.
    if (right < left)
        return false;
    // The capsule is convex: it holds the rectangle when it holds its corners.
    for (const QPointF corner : { rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight() }) {
        // dx is how far the corner lies past the straight band, 0 between the end centres; dy is
        // its distance from the middle line.
        const qreal dx = corner.x() - std::clamp(corner.x(), left, right);
        const qreal dy = corner.y() - bounds.center().y();
        if (dx * dx + dy * dy > radius * radius)
            return false;
    }
    return true;
}

QPainterPath capsulePath(const QRectF& shape)
{
    QPainterPath path;
    path.addRoundedRect(shape, shape.height() / 2, shape.height() / 2);
    return path;
}

QString insertedText()
{
    return QStringLiteral("Inserted");
}

} // namespace

FloatingPillView::FloatingPillView(PillStateHolder& stateHolder, VoxtideHUDInteraction& interaction)
    : stateHolder_(stateHolder)
    , interaction_(interaction)
{
}

// t is counted as a double from the reference date and drives the level bars; now comes from the
// dot's own clock for its breathing.
FloatingPillView::Moment FloatingPillView::currentMoment()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return { std::chrono::duration<double>(sinceEpoch - referenceDate).count(), VoxtideHUDDot::Clock::now() };
}

void FloatingPillView::didAppear(VoxtideHUDDot::Clock::time_point now)
{
    dot_.startBreathing(now);
}

QString FloatingPillView::word() const
{
    return interaction_.phase() == VoxtideHUDInteraction::Phase::transcribing ? QStringLiteral("Transcribing…")
                                                                               : QStringLiteral("Listening…");
}

FloatingPillView::Face FloatingPillView::face() const
{
    return { stateHolder_.mode(), word(), interaction_.actionWord(), interaction_.dotLook() };
}

bool FloatingPillView::isButton() const
{
    return interaction_.canFinish() || interaction_.canCancel();
}

QString FloatingPillView::accessibilityLabel() const
{
    // Finish is asked before cancel, so when both are possible the label names finishing.
    if (interaction_.canFinish())
        return QStringLiteral("Finish dictation");
    if (interaction_.canCancel())
        return QStringLiteral("Cancel transcription");
    // The inserted and error pills name what they show rather than a phase word.
    switch (stateHolder_.mode().kind()) {
    case Kind::pasted:
        return insertedText();
    case Kind::error:
        return stateHolder_.mode().message();
    case Kind::listening:
    case Kind::transcribing:
        break;
    }
    return word();
}

void FloatingPillView::click()
{
    interaction_.performAction();
}

FloatingPillView::FittedText FloatingPillView::fittedText(qreal availableWidth) const
{
    const bool isError = stateHolder_.mode().kind() == Kind::error;
    const QString text = isError ? stateHolder_.mode().message() : insertedText();
    const QFontMetricsF metrics(semiboldSystemFont(isError ? errorTextSize : pastedTextSize));
    const qreal naturalWidth = metrics.horizontalAdvance(text);
    FittedText fitted { text, 1, QSizeF(naturalWidth, std::ceil(metrics.height())) };
    // Inserted text is never shrunk or cut, whatever the width; error text keeps its natural size
    // when it fits.
    if (!isError || naturalWidth <= availableWidth)
        return fitted;
    // One line only: shrink down to 0.8 of the size, then cut the end off.
    fitted.scale = std::max(minimumTextScale, availableWidth / naturalWidth);
    fitted.text = metrics.elidedText(text, Qt::ElideRight, availableWidth / fitted.scale);
    // Both dimensions take the scale, as paintItem draws the text scaled by it.
    fitted.size = QSizeF(std::min(availableWidth, metrics.horizontalAdvance(fitted.text) * fitted.scale),
        fitted.size.height() * fitted.scale);
    return fitted;
}

const std::vector<FloatingPillView::Item>& FloatingPillView::items(qreal availableWidth) const
{
    const PillStateHolder::Mode& mode = stateHolder_.mode();
    QString currentWord = word();
    std::optional<QString> actionWord = interaction_.actionWord();
    // The key leaves out the audio level and the dot look, which change no item's size; the
    // returned reference stays valid until a call with a different key replaces laidOut_.
    if (!laidOut_ || laidOut_->mode != mode || laidOut_->word != currentWord || laidOut_->actionWord != actionWord
        || laidOut_->availableWidth != availableWidth)
        laidOut_ = LaidOutItems { mode, std::move(currentWord), std::move(actionWord), availableWidth,
            measuredItems(availableWidth) };
    return laidOut_->items;
}

std::vector<FloatingPillView::Item> FloatingPillView::measuredItems(qreal availableWidth) const
{
    const QSizeF dotSize(VoxtideHUDDot::side, VoxtideHUDDot::side);
    const QSizeF labelSize = VoxtideHUDLabel::size(word(), interaction_.actionWord());
    switch (stateHolder_.mode().kind()) {
    case Kind::listening:
        return { { ItemKind::dot, dotSize },
            { ItemKind::bars, QSizeF(VoxtideHUDLevelBars::frameWidth, VoxtideHUDLevelBars::frameHeight) },
            { ItemKind::label, labelSize } };
    case Kind::transcribing:
        return { { ItemKind::dot, dotSize }, { ItemKind::label, labelSize } };
    case Kind::pasted:
        return { { ItemKind::symbol, symbolSize(VoxtideSymbols::Symbol::checkmarkCircleFill) },
            { ItemKind::text, fittedText(availableWidth).size } };
    case Kind::error: {
        const QSizeF symbol = symbolSize(VoxtideSymbols::Symbol::exclamationmarkTriangleFill);
        // An empty error message shows the triangle alone, with no text item and so no spacing.
        if (stateHolder_.mode().message().isEmpty())
            return { { ItemKind::symbol, symbol } };
        // The text gets what the triangle and one spacing leave of the width; paintItem works out
        // the same width when it draws.
        const qreal textWidth = availableWidth - symbol.width() - stackSpacing;
        return { { ItemKind::symbol, symbol }, { ItemKind::text, fittedText(textWidth).size } };
    }
    }
    return {};
}

QSizeF FloatingPillView::stackSize(const std::vector<Item>& stack) const
{
    // Example: dot, bars and label give the sum of their widths plus two spacings of 12, and the
    // height of the tallest; an empty stack gives 0 × 0.
    QSizeF size(0, 0);
    for (const Item& item : stack) {
        size.rwidth() += item.size.width();
        size.rheight() = std::max(size.height(), item.size.height());
    }
    if (!stack.empty())
        size.rwidth() += stackSpacing * static_cast<qreal>(stack.size() - 1);
    return size;
}

QRectF FloatingPillView::capsule(const QRectF& bounds) const
{
    return capsule(bounds, items(bounds.width() - 2 * horizontalMargin));
}

QRectF FloatingPillView::capsule(const QRectF& bounds, const std::vector<Item>& stack) const
{
    const QSizeF content = stackSize(stack);
    // The panel is the limit: a capsule never spills out of it.
    const qreal width = std::min(bounds.width(), content.width() + 2 * horizontalMargin);
    const qreal height = std::min(bounds.height(), content.height() + 2 * verticalMargin);
    return { bounds.center().x() - width / 2, bounds.center().y() - height / 2, width, height };
}

QPainterPath FloatingPillView::outline(const QRectF& bounds) const
{
    return capsulePath(capsule(bounds));
}

void FloatingPillView::paint(QPainter& painter, const QRectF& bounds, const Moment& moment) const
{
    // A frame usually redraws only the moving parts: skip what it leaves untouched.
    const QRectF dirty = painter.hasClipping() ? painter.clipBoundingRect() : bounds;
    const QRectF shape = capsule(bounds);
    // The shape is first shrunk by the stroke width, so a dirty rectangle that passes lies clear
    // of the outline and a plain rectangle fill covers it.
    if (capsuleContains(shape.adjusted(strokeWidth, strokeWidth, -strokeWidth, -strokeWidth), dirty)) {
        // Wholly inside the outline: only the fill shows there.
        painter.fillRect(dirty, VoxtideTheme::hudFill);
    } else {
        painter.fillPath(capsulePath(shape), VoxtideTheme::hudFill);
        // The outline lies inside the capsule's edge.
        const QRectF edge = shape.adjusted(strokeWidth / 2, strokeWidth / 2, -strokeWidth / 2, -strokeWidth / 2);
        painter.setPen(QPen(VoxtideTheme::hudStroke, strokeWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(edge, edge.height() / 2, edge.height() / 2);
    }

    // Items go over the fill, and only those whose frame meets the dirty rectangle are drawn.
    layOut(bounds, [&](const Item& item, const QRectF& frame) {
        if (dirty.intersects(frame))
            paintItem(painter, item, frame, bounds, moment);
    });
}

template <class Visit>
void FloatingPillView::layOut(const QRectF& bounds, Visit visit) const
{
    const std::vector<Item>& stack = items(bounds.width() - 2 * horizontalMargin);
    const QRectF shape = capsule(bounds, stack);
    qreal x = shape.left() + horizontalMargin;
    for (const Item& item : stack) {
        // Each frame is centred vertically on the capsule; x starts at the left margin and
        // advances by the item's width plus 12.
        visit(item, QRectF(x, shape.center().y() - item.size.height() / 2, item.size.width(), item.size.height()));
        x += item.size.width() + stackSpacing;
    }
}

QRectF FloatingPillView::animatedArea(const QRectF& bounds) const
{
    const VoxtideHUDDot::Look look = interaction_.dotLook();
    // Only the recording and stop looks draw a halo, so only they move, and only while the dot
    // breathes; the bars count in every mode that has them.
    const bool dotBreathes = (look == VoxtideHUDDot::Look::recording || look == VoxtideHUDDot::Look::stop) && dot_.breathes();
    // Starts empty, so with nothing moving the result stays empty; uniting an empty rectangle with
    // a frame gives that frame.
    QRectF area;
    layOut(bounds, [&](const Item& item, const QRectF& frame) {
        if (item.kind == ItemKind::bars || (item.kind == ItemKind::dot && dotBreathes))
            area = area.united(frame);
    });
    return area;
}

void FloatingPillView::paintItem(QPainter& painter, const Item& item, const QRectF& frame, const QRectF& bounds,
    const Moment& moment) const
{
    const bool isError = stateHolder_.mode().kind() == Kind::error;
    switch (item.kind) {
    case ItemKind::dot:
        dot_.paint(painter, frame, interaction_.dotLook(), moment.now);
        break;
    case ItemKind::bars:
        VoxtideHUDLevelBars::paint(painter, frame, moment.t, stateHolder_.audioLevel());
        break;
    case ItemKind::label:
        VoxtideHUDLabel::paint(painter, frame, word(), interaction_.actionWord());
        break;
    case ItemKind::symbol:
        VoxtideSymbols::draw(painter,
            isError ? VoxtideSymbols::Symbol::exclamationmarkTriangleFill : VoxtideSymbols::Symbol::checkmarkCircleFill,
            frame, semiboldSystemFont(symbolPointSize), VoxtideTheme::hudText);
        break;
    case ItemKind::text: {
        // The same width that measuredItems gives error text, so fittedText returns the scale and
        // elision the frame was measured with; inserted text ignores the width.
        const qreal textWidth = bounds.width() - 2 * horizontalMargin
            - symbolSize(VoxtideSymbols::Symbol::exclamationmarkTriangleFill).width()
            - stackSpacing;
        const FittedText fitted = fittedText(textWidth);
        painter.save();
        // The origin moves to the frame's left middle before scaling, so the text shrinks toward
        // that point and the rectangle below is in unscaled units.
        painter.translate(frame.left(), frame.center().y());
        painter.scale(fitted.scale, fitted.scale);
        painter.setFont(semiboldSystemFont(isError ? errorTextSize : pastedTextSize));
        painter.setPen(VoxtideTheme::hudText);
        const qreal height = frame.height() / fitted.scale;
        painter.drawText(QRectF(0, -height / 2, frame.width() / fitted.scale + 1, height), Qt::AlignLeft | Qt::AlignVCenter,
            fitted.text);
        painter.restore();
        break;
    }
    }
}
