#pragma once

#include "Voxtide/platform/Pasteboard.h"
#include "Voxtide/platform/PrimarySelection.h"

#include <QSet>

namespace platform {

// A clipboard (or, as FakePrimarySelection, a primary selection) in memory that may hold several
// items. It counts changes (every clear and every write) and writes, and can be told that some
// types cannot be delivered.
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

    // What a user copying items would leave (one change).
    void setItems(std::vector<Item> items);
    std::vector<Item> items() const { return items_; }
    // Types whose data the owner fails to deliver: listed by types(), none from data().
    void setUndeliverableTypes(QSet<QString> types) { undeliverable_ = std::move(types); }

    int changeCount() const { return changeCount_; }
    int writeCount() const { return writeCount_; }

private:
    std::vector<Item> items_;
    QSet<QString> undeliverable_;
    int changeCount_ = 0;
    int writeCount_ = 0;
};

using FakePasteboard = FakePasteboardOf<Pasteboard>;
using FakePrimarySelection = FakePasteboardOf<PrimarySelection>;

} // namespace platform
