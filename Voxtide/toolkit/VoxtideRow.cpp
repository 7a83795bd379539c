/*
 * Lays out a settings row by hand, with no layout object. The text block sits at the left, and the
 * control is a child pinned to the right edge and centred vertically. placeControl runs on every
 * resize and on every layout request the control posts. The text rectangles derive from the
 * control's current x, so the description elides into whatever room the control leaves.
 */
#include "Voxtide/toolkit/VoxtideRow.h"

#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The description's place among the row's drawn parts.
constexpr int descriptionPart = 1;

int textWidth(const QFont& font, const QString& text)
{
    // Rounded up to whole points so summed widths never fall short of the drawn text.
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

int lineHeight(const QFont& font)
{
    return int(std::ceil(QFontMetricsF(font).height()));
}

} // namespace

VoxtideRow::VoxtideRow(QString name, QString description, QWidget* control, QWidget* parent)
    : QWidget(parent)
    , name_(std::move(name))
    , description_(std::move(description))
    , control_(control)
{
    VoxtideAccessibleWidget::installFactory();
    // The row now owns the control and positions it itself in placeControl.
    control_->setParent(this);
    const QAccessibleInterface* controlElement = QAccessible::queryAccessibleInterface(control_);
    // Only a control that exposes no name of its own takes the row's name: a labelled button keeps
    // its text, a switch gets the row name.
    if (controlElement != nullptr && controlElement->text(QAccessible::Name).isEmpty())
        control_->setAccessibleName(name_);
    control_->setAccessibleDescription(description_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    VoxtideTheme::followAppearance(this);
}

void VoxtideRow::setDescription(QString description)
{
    description_ = std::move(description);
    control_->setAccessibleDescription(description_);
    VoxtideAccessibleWidget::partChanged(this, descriptionPart);
    updateGeometry();
    update();
}

QSize VoxtideRow::controlSize() const
{
    // Each dimension takes the larger of the two hints, so the control never gets less than its
    // minimum.
    return control_->sizeHint().expandedTo(control_->minimumSizeHint());
}

int VoxtideRow::nameWidth() const
{
    return textWidth(VoxtideTheme::labelFont(), name_);
}

int VoxtideRow::descriptionWidth() const
{
    return textWidth(VoxtideTheme::detailFont(), description_);
}

int VoxtideRow::nameHeight() const
{
    return lineHeight(VoxtideTheme::labelFont());
}

int VoxtideRow::textHeight() const
{
    return nameHeight() + textSpacing + lineHeight(VoxtideTheme::detailFont());
}

QSize VoxtideRow::rowSize(int textWidth) const
{
    const QSize control = controlSize();
    // Worked case: text 200 wide, control 40 by 24, text height 16 + 2 + 14 = 32 give 16 + 200 +
    // 48 + 40 + 16 = 320 by 12 + 32 + 12 = 56.
    return {sideMargin + textWidth + minimumGap + control.width() + sideMargin,
        verticalMargin + std::max(textHeight(), control.height()) + verticalMargin};
}

QSize VoxtideRow::sizeHint() const
{
    return rowSize(std::max(nameWidth(), descriptionWidth()));
}

QSize VoxtideRow::minimumSizeHint() const
{
    // Only the name must fit; the description may be elided, so it does not count toward the
    // minimum.
    return rowSize(nameWidth());
}

QString VoxtideRow::shownDescription() const
{
    // The room runs from the text's left edge to the gap before the control; a longer description
    // ends in an ellipsis.
    const int room = control_->x() - minimumGap - sideMargin;
    return QFontMetricsF(VoxtideTheme::detailFont()).elidedText(description_, Qt::ElideRight, room);
}

bool VoxtideRow::event(QEvent* event)
{
    // The control asks for a new size (its label changed, say): place it again.
    if (event->type() == QEvent::LayoutRequest) {
        // The control is placed first, then updateGeometry lets the parent layout pick up the
        // row's new hint.
        placeControl();
        updateGeometry();
    }
    return QWidget::event(event);
}

void VoxtideRow::resizeEvent(QResizeEvent*)
{
    placeControl();
}

void VoxtideRow::placeControl()
{
    const QSize size = controlSize();
    // Right-aligned inside the side margin; the integer halving rounds toward zero for an odd
    // difference.
    control_->setGeometry(width() - sideMargin - size.width(), (height() - size.height()) / 2, size.width(),
        size.height());
    update();
}

QRect VoxtideRow::nameRect() const
{
    const int top = (height() - textHeight()) / 2;
    // The text's right edge never falls left of the name's end, so the name is not clipped even
    // below the minimum width; the description shares this width.
    const int textRight = std::max(control_->x() - minimumGap, sideMargin + nameWidth());
    return {sideMargin, top, textRight - sideMargin, nameHeight()};
}

QRect VoxtideRow::descriptionRect() const
{
    const QRect name = nameRect();
    // QRect::bottom() is top + height - 1, hence the + 1 before the spacing.
    return {name.left(), name.bottom() + 1 + textSpacing, name.width(), lineHeight(VoxtideTheme::detailFont())};
}

QAccessibleInterface* VoxtideRow::makeAccessible()
{
    return new VoxtideAccessibleWidget(this, QAccessible::Grouping,
        {{.name = [this] { return name_; }, .rect = [this] { return nameRect(); }},
            {.name = [this] { return description_; }, .rect = [this] { return descriptionRect(); }}});
}

void VoxtideRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(VoxtideTheme::labelFont());
    painter.setPen(VoxtideTheme::ink.resolved());
    painter.drawText(nameRect(), Qt::AlignLeft | Qt::AlignVCenter, name_);

    painter.setFont(VoxtideTheme::detailFont());
    painter.setPen(VoxtideTheme::inkSecondary.resolved());
    painter.drawText(descriptionRect(), Qt::AlignLeft | Qt::AlignVCenter, shownDescription());
}
