#pragma once

#include "Voxtide/platform/Pasteboard.h"

namespace platform {

// The X11 CLIPBOARD selection through QClipboard: one item whose types are the owner's targets as
// MIME formats. Qt limits each conversion from another owner to its own timeout, and at exit hands
// what this program owns to a clipboard manager where one runs (CLIPBOARD_MANAGER).
class LinuxPasteboard final : public Pasteboard {
public:
    std::size_t itemCount() override;
    QStringList types(std::size_t item) override;
    std::optional<QByteArray> data(std::size_t item, const QString& type) override;
    void clearContents() override;
    // The selection holds a single item: a write replaces what an earlier write put there.
    void writeItem(const std::vector<Entry>& entries) override;
};

} // namespace platform
