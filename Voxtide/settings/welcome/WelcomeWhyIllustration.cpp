/*
 * Builds a keyboard picture from blank keycaps in three rows that keyRow() spaces evenly, and
 * shows assistive technologies one graphic. The rows come out equal in width: 9 * 40 + 8 * 8 =
 * 424, and 88 + 232 + 88 + 2 * 8 = 424.
 */
#include "Voxtide/settings/welcome/WelcomeWhyIllustration.h"

#include "Voxtide/toolkit/VoxtideKeycap.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <optional>
#include <vector>

namespace {

QHBoxLayout* keyRow(const std::vector<int>& widths)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(WelcomeWhyIllustration::spacing);
    for (const int width : widths)
        row->addWidget(new VoxtideKeycap(std::nullopt, false, width, WelcomeWhyIllustration::keySide));
    return row;
}

} // namespace

WelcomeWhyIllustration::WelcomeWhyIllustration(QWidget* parent)
    : QWidget(parent)
{
    VoxtideAccessibleWidget::installFactory();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(spacing);
    // Square keys, nine to a row.
    rows->addLayout(keyRow(std::vector<int>(keysPerRow, keySide)));
    rows->addLayout(keyRow(std::vector<int>(keysPerRow, keySide)));
    rows->addLayout(keyRow({wideKeyWidth, spaceBarWidth, wideKeyWidth}));
    outer->addLayout(rows);
    // Centres the block of rows inside the widget, whatever its size.
    outer->setAlignment(rows, Qt::AlignCenter);
}

QAccessibleInterface* WelcomeWhyIllustration::makeAccessible()
{
    return new VoxtideAccessibleWidget(this, QAccessible::Graphic, {}, {}, true);
}
