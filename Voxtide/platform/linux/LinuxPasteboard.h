#pragma once

#include "Voxtide/platform/Pasteboard.h"
#include "Voxtide/platform/PrimarySelection.h"
#include "Voxtide/platform/linux/X11Selection.h"

#include <QClipboard>
#include <QMimeData>
#include <QPointer>

namespace platform {

// An X11 selection (CLIPBOARD or PRIMARY) through QClipboard: one item whose types are the owner's
// targets as MIME formats. Qt limits each conversion from another owner to its own timeout, and at
// exit hands what this program owns on CLIPBOARD to a clipboard manager where one runs
// (CLIPBOARD_MANAGER). Who fetches from the selection is asked of the X server itself. Interface
// is Pasteboard or PrimarySelection.
template <class Interface>
class LinuxPasteboard final : public Interface {
public:
    explicit LinuxPasteboard(QClipboard::Mode mode)
        : mode_(mode)
        , selection_(mode == QClipboard::Clipboard ? "CLIPBOARD" : "PRIMARY")
    {
    }

    std::size_t itemCount() override;
    QStringList types(std::size_t item) override;
    // None also when the owner lists type but refuses to convert to it.
    std::optional<QByteArray> data(std::size_t item, const QString& type) override;
    void clearContents() override;
    // The selection holds a single item: a write replaces what an earlier write put there.
    void writeItem(const std::vector<Pasteboard::Entry>& entries) override;
    bool holdsOwnContents() override;
    void setTextReadHandler(std::function<void()> onRead) override { selection_.setTextReadHandler(std::move(onRead)); }

private:
    QClipboard::Mode mode_;
    X11Selection selection_;
    // The contents of the last clear or write; Qt deletes them once anything replaces them.
    QPointer<QMimeData> written_;
    // The contents of the last clear, until the write that follows it.
    QPointer<QMimeData> cleared_;
};

} // namespace platform
