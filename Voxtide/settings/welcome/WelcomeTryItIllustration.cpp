/*
 * Builds the try-it page: a surface box holding a frameless plain-text editor, above a keycap that
 * shows the trigger key's legend and whether a dictation is recording. Each edit is pushed to the
 * view, and the editor is refilled from the view when the page is made again, so text survives
 * leaving and returning to the step. The view's stateChanged refreshes the keycap, desktop
 * appearance changes re-colour the editor, and focus arrives through the view's delayed focus
 * request.
 */
#include "Voxtide/settings/welcome/WelcomeTryItIllustration.h"

#include "Voxtide/engine/DictationActivity.h"
#include "Voxtide/platform/DesktopAppearance.h"
#include "Voxtide/platform/PlatformService.h"
#include "Voxtide/settings/welcome/WelcomeLegendKeycap.h"
#include "Voxtide/settings/welcome/WelcomeSurfaceBox.h"
#include "Voxtide/settings/welcome/WelcomeView.h"
#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

WelcomeTryItIllustration::WelcomeTryItIllustration(WelcomeView& view, QWidget* parent)
    : QWidget(parent)
    , view_(view)
    , editor_(new QPlainTextEdit)
    , keycap_(new WelcomeLegendKeycap(view.triggerKeyLegend(), DictationActivity::shared().isRecording()))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);

    auto* field = new WelcomeSurfaceBox(fieldRadius, VoxtideTheme::inkTertiary);
    field->setMinimumHeight(fieldMinimumHeight);
    auto* fieldLayout = new QVBoxLayout(field);
    fieldLayout->setContentsMargins(fieldPadding, fieldPadding, fieldPadding, fieldPadding);
    // The editor draws no frame or background of its own: the box's surface shows through.
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->viewport()->setAutoFillBackground(false);
    editor_->setAutoFillBackground(false);
    editor_->document()->setDocumentMargin(0);
    editor_->setFont(VoxtideTheme::editorFont());
    editor_->setPlaceholderText(tr("Your words land here"));
    editor_->setAccessibleName(editor_->placeholderText());
    // Restores text kept from an earlier visit to this step; it runs before the textChanged
    // connection, so this fill is not echoed back to the view.
    editor_->setPlainText(view.tryText());
    // Run here and again on each appearance change, because the palette holds resolved colours and
    // not theme references.
    applyEditorColors();
    fieldLayout->addWidget(editor_);
    // Stretch 1 gives the field whatever height the keycap leaves.
    column->addWidget(field, 1);
    column->addWidget(keycap_, 0, Qt::AlignLeft);

    connect(editor_, &QPlainTextEdit::textChanged, this, [this] { view_.setTryText(editor_->toPlainText()); });
    // The editor is the context object, so this connection ends when the editor is destroyed.
    connect(&view_, &WelcomeView::tryFieldFocusRequested, editor_, [this] { editor_->setFocus(Qt::OtherFocusReason); });
    connect(&view_, &WelcomeView::stateChanged, this, &WelcomeTryItIllustration::follow);
    connect(&platform::Service<platform::DesktopAppearance>::get(), &platform::DesktopAppearance::changed, this,
        &WelcomeTryItIllustration::applyEditorColors);
}

void WelcomeTryItIllustration::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Asks the view for a delayed request instead of focusing now; the request comes back through
    // tryFieldFocusRequested.
    view_.scheduleTryFieldFocus();
}

void WelcomeTryItIllustration::follow()
{
    keycap_->setLegend(view_.triggerKeyLegend());
    keycap_->setLive(DictationActivity::shared().isRecording());
}

void WelcomeTryItIllustration::applyEditorColors()
{
    QPalette palette = editor_->palette();
    palette.setColor(QPalette::Text, VoxtideTheme::ink.resolved());
    palette.setColor(QPalette::PlaceholderText, VoxtideTheme::inkSecondary.resolved());
    // A transparent base lets the surface box's fill show behind the text.
    palette.setColor(QPalette::Base, Qt::transparent);
    editor_->setPalette(palette);
}
