#include "Voxtide/settings/welcome/WelcomeText.h"

#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <climits>

namespace {

constexpr int textFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

WelcomeText::WelcomeText(const QFont& font, VoxtideColor color, int maximumLines, QAccessible::Role role,
    QWidget* parent)
    : QWidget(parent)
    , color_(color)
    , maximumLines_(maximumLines)
    , role_(role)
{
    VoxtideAccessibleWidget::installFactory();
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
    setAccessibleName(text_);
    updateGeometry();
    update();
}

QAccessibleInterface* WelcomeText::makeAccessible()
{
    return new VoxtideAccessibleWidget(this, role_);
}

int WelcomeText::preferredWidth() const
{
    return std::min(QFontMetrics(font()).horizontalAdvance(text_) + 1, maximumWidth());
}

int WelcomeText::heightForWidth(int width) const
{
    // A layout offers the column's width, but the text is drawn no wider than it prefers (at most
    // its maximum width): it wraps there.
    const int drawnWidth = std::max(std::min(width, preferredWidth()), 1);
    const QFontMetrics metrics(font());
    const auto drawnHeight = [&](const QString& text) {
        return metrics.boundingRect(QRect(0, 0, drawnWidth, INT_MAX), textFlags, text).height();
    };
    // The lines allowed, measured as they are drawn: a font's line spacing can be less than a drawn
    // line (a negative leading), and the last line's descenders would be cut.
    const int allowed = drawnHeight(QStringList(maximumLines_, QStringLiteral("x")).join(u'\n'));
    return std::min(std::max(drawnHeight(text_), metrics.height()), allowed);
}

QSize WelcomeText::sizeHint() const
{
    const int width = preferredWidth();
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
