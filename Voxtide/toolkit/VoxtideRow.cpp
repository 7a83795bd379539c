#include "Voxtide/toolkit/VoxtideRow.h"

#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

int textWidth(const QFont& font, const QString& text)
{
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
    control_->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    VoxtideTheme::followAppearance(this);
}

void VoxtideRow::setDescription(QString description)
{
    description_ = std::move(description);
    updateGeometry();
    update();
}

QSize VoxtideRow::controlSize() const
{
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
    return {sideMargin + textWidth + minimumGap + control.width() + sideMargin,
        verticalMargin + std::max(textHeight(), control.height()) + verticalMargin};
}

QSize VoxtideRow::sizeHint() const
{
    return rowSize(std::max(nameWidth(), descriptionWidth()));
}

QSize VoxtideRow::minimumSizeHint() const
{
    return rowSize(nameWidth());
}

QString VoxtideRow::shownDescription() const
{
    const int room = control_->x() - minimumGap - sideMargin;
    return QFontMetricsF(VoxtideTheme::detailFont()).elidedText(description_, Qt::ElideRight, room);
}

bool VoxtideRow::event(QEvent* event)
{
    // The control asks for a new size (its label changed, say): place it again.
    if (event->type() == QEvent::LayoutRequest) {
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
    control_->setGeometry(width() - sideMargin - size.width(), (height() - size.height()) / 2, size.width(),
        size.height());
    update();
}

void VoxtideRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const int top = (height() - textHeight()) / 2;
    const int textRight = std::max(control_->x() - minimumGap, sideMargin + nameWidth());

    painter.setFont(VoxtideTheme::labelFont());
    painter.setPen(VoxtideTheme::ink.resolved());
    painter.drawText(QRect(sideMargin, top, textRight - sideMargin, nameHeight()),
        Qt::AlignLeft | Qt::AlignVCenter, name_);

    painter.setFont(VoxtideTheme::detailFont());
    painter.setPen(VoxtideTheme::inkSecondary.resolved());
    const int descriptionTop = top + nameHeight() + textSpacing;
    painter.drawText(QRect(sideMargin, descriptionTop, textRight - sideMargin, lineHeight(VoxtideTheme::detailFont())),
        Qt::AlignLeft | Qt::AlignVCenter, shownDescription());
}
