/*
 * Draws the keyboard-focus ring in one of two ways. A control that paints itself calls the static
 * paint. Wrapped content is laid out inside a margin of the ring width, and its focus events are
 * watched so the wrapper repaints the ring into that margin.
 */
#include "Voxtide/toolkit/VoxtideFocusRing.h"

#include "Voxtide/toolkit/VoxtideShape.h"
#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

VoxtideFocusRing::VoxtideFocusRing(QWidget* content, qreal radius, QWidget* parent)
    : QWidget(parent)
    , content_(content)
    , radius_(radius)
{
    auto* layout = new QHBoxLayout(this);
    const int band = int(width);
    layout->setContentsMargins(band, band, band, band);
    layout->setSpacing(0);
    layout->addWidget(content);
    // The ring shows when focus enters from the keyboard: a click leaves the focus where it is.
    content->setFocusPolicy(Qt::TabFocus);
    content->installEventFilter(this);
    VoxtideTheme::followAppearance(this);
}

void VoxtideFocusRing::paint(QPainter& painter, const QRectF& contentRect, qreal radius, bool isFocused)
{
    if (!isFocused)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke stays inside a rect grown by the width, so it fills exactly the band outside
    // contentRect.
    VoxtideShape::strokeInside(painter, contentRect.adjusted(-width, -width, width, width), radius, width,
        VoxtideTheme::ink.resolved());
    painter.restore();
}

bool VoxtideFocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == content_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void VoxtideFocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, content_->geometry(), radius_, content_->hasFocus());
}
