#include "Voxtide/settings/welcome/WelcomeText.h"

#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <climits>

namespace {

constexpr int textFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

WelcomeText::WelcomeText(const QFont& font, VoxtideColor color, int maximumLines, QWidget* parent)
    : QWidget(parent)
    , color_(color)
    , maximumLines_(maximumLines)
{
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    VoxtideTheme::followAppearance(this);
}

void WelcomeText::setText(const QString& text)
{
    if (text_ == text)
        return;
    text_ = text;
    updateGeometry();
    update();
}

int WelcomeText::heightForWidth(int width) const
{
    const QFontMetrics metrics(font());
    const int wrapped = metrics.boundingRect(QRect(0, 0, std::max(width, 1), INT_MAX), textFlags, text_).height();
    return std::min(std::max(wrapped, metrics.height()), maximumLines_ * metrics.lineSpacing());
}

QSize WelcomeText::sizeHint() const
{
    const int width = std::min(QFontMetrics(font()).horizontalAdvance(text_) + 1, maximumWidth());
    return {width, heightForWidth(width)};
}

QSize WelcomeText::minimumSizeHint() const
{
    return {0, QFontMetrics(font()).height()};
}

void WelcomeText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Lines beyond the last allowed one are cut off rather than squeezed.
    painter.setClipRect(QRect(0, 0, width(), heightForWidth(width())));
    painter.setPen(color_.resolved());
    painter.drawText(rect(), textFlags, text_);
}
