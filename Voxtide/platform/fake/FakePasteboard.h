#pragma once

#include "Voxtide/platform/Pasteboard.h"
#include "Voxtide/platform/PrimarySelection.h"

#include <QSet>

namespace platform {

// A clipboard (or, as FakePrimarySelection, a primary selection) in memory that may hold several
// items. It counts changes (every clear and every write) and writes, can be told that some types
// cannot be delivered, and plays the other programs: one that copies, one that pastes.
template <class Interface>
class FakePasteboardOf final : public Interface {
public:
    using Entry = Pasteboard::Entry;
    using Item = std::vector<Entry>;

    std::size_t itemCount() override;
    QStringList types(std::size_t item) override;
    std::optional<QByteArray> data(std::size_t item, const QString& type) override;
    void clearContents() override;
    void writeItem(const std::vector<Entry>& entries) override;
    bool holdsOwnContents() override { return holdsOwnContents_; }
    void setTextReadHandler(std::function<void()> onRead) override { onTextRead_ = std::move(onRead); }

    // What another program copying items would leave (one change).
    void setItems(std::vector<Item> items);
    // Another program pasting: it fetches the plain text of the first item, and this program hears
    // of it when the contents are its own.
    std::optional<QByteArray> fetchText();
    std::vector<Item> items() const { return items_; }
    // Types whose data the owner fails to deliver: listed by types(), none from data().
    void setUndeliverableTypes(QSet<QString> types) { undeliverable_ = std::move(types); }

    int changeCount() const { return changeCount_; }
    int writeCount() const { return writeCount_; }

private:
    std::vector<Item> items_;
    QSet<QString> undeliverable_;
    bool holdsOwnContents_ = false;
    std::function<void()> onTextRead_;
    int changeCount_ = 0;
    int writeCount_ = 0;
};

using FakePasteboard = FakePasteboardOf<Pasteboard>;
using FakePrimarySelection = FakePasteboardOf<PrimarySelection>;

} // namespace platform
