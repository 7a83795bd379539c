/*
 * Sizes, paints and opens a pill-shaped chooser. Its geometry is recomputed on each query from the
 * options, the selection and the fonts, so pillRect, labelRect, sizeHint and paintEvent stay
 * consistent. A left press builds a throwaway QMenu from the option titles. Choosing an item sets
 * the selection and emits activated. The accessible interface reads the same label and label
 * rectangle the painter uses, and its action runs the same openMenu.
 */
#include "Voxtide/toolkit/VoxtideMenuButton.h"

#include "Voxtide/toolkit/VoxtideFocusRing.h"
#include "Voxtide/toolkit/VoxtideShape.h"
#include "Voxtide/toolkit/VoxtideSymbols.h"
#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The pill is offset by the focus ring's width on each side, so the ring drawn outside the pill
// stays inside the widget; the cast drops any fraction.
constexpr int ringBand = int(VoxtideFocusRing::width);
constexpr qreal chevronPointSize = 7;

// Built once on first use and shared by chevronsSize and paintEvent, so measuring and drawing use
// the same font.
const QFont& chevronFont()
{
    static const QFont font = VoxtideTheme::systemFont(chevronPointSize, QFont::Bold);
    return font;
}

} // namespace

VoxtideMenuButton::VoxtideMenuButton(QList<VoxtideMenuOption> options, QVariant selection, bool chip,
    QWidget* parent)
    : QWidget(parent)
    , options_(std::move(options))
    , selection_(std::move(selection))
    , chip_(chip)
{
    VoxtideAccessibleWidget::installFactory();
    // Focus comes from the keyboard only, so a click shows no ring.
    setFocusPolicy(Qt::TabFocus);
    // Fixed policy keeps the widget at sizeHint, which grows and shrinks with the selected label.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    VoxtideTheme::followAppearance(this);
}

void VoxtideMenuButton::setSelection(const QVariant& value)
{
    // Compared before assigning, so assistive technologies are told only of a real change; part 0
    // is the single text part built in makeAccessible.
    const bool isNew = selection_ != value;
    selection_ = value;
    updateGeometry();
    update();
    if (isNew)
        VoxtideAccessibleWidget::partChanged(this, 0);
}

void VoxtideMenuButton::setOptions(QList<VoxtideMenuOption> options)
{
    // Geometry is redone because the selected option's label, and so the pill's width, may differ
    // in the new list.
    options_ = std::move(options);
    updateGeometry();
    update();
}

QString VoxtideMenuButton::label() const
{
    // The first option whose value equals the selection wins, so duplicate values always show the
    // earlier label; no match gives an empty label and a pill holding only the chevrons.
    const auto match = std::ranges::find(options_, selection_, &VoxtideMenuOption::value);
    return match == options_.end() ? QString() : match->label;
}

QStringList VoxtideMenuButton::menuTitles() const
{
    QStringList titles;
    for (const VoxtideMenuOption& option : options_)
        titles.append(option.menuLabel.value_or(option.label));
    return titles;
}

QSizeF VoxtideMenuButton::labelSize() const
{
    const QString text = label();
    if (text.isEmpty())
        return {};
    // A chip measures in the mono font and adds its padding on every side: text 40 by 16 becomes
    // 56 by 20.
    const QFontMetricsF metrics(chip_ ? VoxtideTheme::monoFont() : VoxtideTheme::bodyFont());
    const QSizeF size(std::ceil(metrics.horizontalAdvance(text)), std::ceil(metrics.height()));
    return chip_ ? size + QSizeF(2 * chipSidePadding, 2 * chipVerticalPadding) : size;
}

QSizeF VoxtideMenuButton::chevronsSize() const
{
    const QSizeF one = VoxtideSymbols::size(VoxtideSymbols::Symbol::chevronUp, chevronFont());
    return {one.width(), 2 * one.height() + chevronSpacing};
}

QRect VoxtideMenuButton::pillRect() const
{
    const QSizeF labelBox = labelSize();
    // Worked case: a plain label 40 wide, chevrons 7 wide, gives content 40 + 8 + 7 = 55 and a
    // pill 55 + 32 = 87 wide and 28 tall; an empty label drops the spacing too.
    const qreal content = (labelBox.isEmpty() ? 0 : labelBox.width() + spacing) + chevronsSize().width();
    return {ringBand, ringBand, int(std::ceil(content)) + 2 * sidePadding, height};
}

QRectF VoxtideMenuButton::labelRect() const
{
    const QRectF pill = pillRect();
    const QSizeF labelBox = labelSize();
    // The label starts after the side padding and is centred vertically; an empty label yields an
    // empty rectangle, which paintEvent skips.
    return {QPointF(pill.left() + sidePadding, pill.center().y() - labelBox.height() / 2), labelBox};
}

QAccessibleInterface* VoxtideMenuButton::makeAccessible()
{
    return new VoxtideAccessibleWidget(this, QAccessible::ComboBox,
        {{.name = [this] { return label(); }, .rect = [this] { return labelRect().toAlignedRect(); }}},
        [this] { openMenu(); });
}

QSize VoxtideMenuButton::sizeHint() const
{
    // A ring band on each side, since the pill sits at (ringBand, ringBand).
    return pillRect().size() + QSize(2 * ringBand, 2 * ringBand);
}

void VoxtideMenuButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = pillRect();
    painter.fillPath(VoxtideShape::continuousRect(pill, radius), VoxtideTheme::hairline.resolved());

    qreal x = pill.left() + sidePadding;
    // x moves past the label only when there is one, mirroring pillRect's sum so the chevrons end
    // at the pill's right padding.
    if (const QRectF box = labelRect(); !box.isEmpty()) {
        QRectF text = box;
        if (chip_) {
            painter.fillPath(VoxtideShape::continuousRect(box, chipRadius), VoxtideTheme::surface.resolved());
            // The text box shrinks by the same chip padding labelSize added, so the text is
            // centred in the box it was measured for.
            text.adjust(chipSidePadding, chipVerticalPadding, -chipSidePadding, -chipVerticalPadding);
        }
        painter.setFont(chip_ ? VoxtideTheme::monoFont() : VoxtideTheme::bodyFont());
        painter.setPen(VoxtideTheme::ink.resolved());
        painter.drawText(text, Qt::AlignCenter, label());
        x += box.width() + spacing;
    }

    const QSizeF chevron = VoxtideSymbols::size(VoxtideSymbols::Symbol::chevronUp, chevronFont());
    // The two chevrons are stacked chevronSpacing apart and centred as a pair on the pill's
    // midline.
    const qreal top = pill.center().y() - chevronsSize().height() / 2;
    const QColor chevronColor = VoxtideTheme::inkSecondary.resolved();
    VoxtideSymbols::draw(painter, VoxtideSymbols::Symbol::chevronUp, QRectF(QPointF(x, top), chevron),
        chevronFont(), chevronColor);
    VoxtideSymbols::draw(painter, VoxtideSymbols::Symbol::chevronDown,
        QRectF(QPointF(x, top + chevron.height() + chevronSpacing), chevron), chevronFont(), chevronColor);

    // Painted last so the ring lies over the pill; hasFocus decides whether it shows.
    VoxtideFocusRing::paint(painter, pill, radius, hasFocus());
}

void VoxtideMenuButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    openMenu();
}

void VoxtideMenuButton::openMenu()
{
    // A fresh menu per press, gone once it closes; every item carries its option's value, so a
    // change of the options while the menu is open cannot make a choice land on another option.
    auto* menu = new QMenu(this);
    // Deferred deletion frees the menu after it hides, chosen item or not, without destroying it
    // inside its own event handling.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    const QStringList titles = menuTitles();
    for (qsizetype i = 0; i < titles.size(); ++i) {
        // The texts are shown verbatim: an ampersand is not a mnemonic marker here.
        QAction* item = menu->addAction(QString(titles[i]).replace(u'&', QStringLiteral("&&")));
        connect(item, &QAction::triggered, this, [this, value = options_[i].value] {
            // The selection is set before the signal, so the button already shows the choice when
            // receivers run; a receiver's own setSelection with the same value then sends no
            // accessibility notice.
            setSelection(value);
            emit activated(value);
        });
    }
    // The pill's local corner, raised by menuRaise, is mapped to screen coordinates because popup
    // takes a global position.
    menu->popup(mapToGlobal(pillRect().topLeft() - QPoint(0, menuRaise)));
}
