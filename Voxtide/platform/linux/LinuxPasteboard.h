#pragma once

#include "Voxtide/platform/Pasteboard.h"
#include "Voxtide/platform/PrimarySelection.h"

#include <QClipboard>

namespace platform {

// An X11 selection (CLIPBOARD or PRIMARY) through QClipboard: one item whose types are the owner's
// targets as MIME formats. Qt limits each conversion from another owner to its own timeout, and at
// exit hands what this program owns on CLIPBOARD to a clipboard manager where one runs
// (CLIPBOARD_MANAGER). Interface is Pasteboard or PrimarySelection.
template <class Interface>
class LinuxPasteboard final : public Interface {
public:
    explicit LinuxPasteboard(QClipboard::Mode mode)
        : mode_(mode)
    {
    }

    std::size_t itemCount() override;
    QStringList types(std::size_t item) override;
    // None also when the owner lists type but refuses to convert to it.
    std::optional<QByteArray> data(std::size_t item, const QString& type) override;
    void clearContents() override;
    // The selection holds a single item: a write replaces what an earlier write put there.
    void writeItem(const std::vector<Pasteboard::Entry>& entries) override;

private:
    QClipboard::Mode mode_;
};

} // namespace platform
