#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

// The desktop's general clipboard as a list of items, each offering its data under several types
// (MIME formats). The X11 clipboard holds at most one item.
//
// Threads: GUI thread only.
class Pasteboard {
public:
    // The type of plain text (UTF-8).
    static constexpr const char* stringType = "text/plain";

    using Entry = std::pair<QString, QByteArray>;

    virtual ~Pasteboard() = default;

    virtual std::size_t itemCount() = 0;
    // The types item offers, in its own order, without the selection protocol's bookkeeping.
    virtual QStringList types(std::size_t item) = 0;
    // The bytes of type in item; none when the owner does not deliver them in time.
    virtual std::optional<QByteArray> data(std::size_t item, const QString& type) = 0;
    // Empties the clipboard.
    virtual void clearContents() = 0;
    // Adds one item carrying entries (type, bytes) to the clipboard: one write.
    virtual void writeItem(const std::vector<Entry>& entries) = 0;

    // Whether the clipboard still holds what was written through this object last: neither another
    // program nor another part of this program (a copy in one of its own fields) has replaced it.
    virtual bool holdsOwnContents() = 0;
    // From now on calls onRead each time another program fetches text from contents this program
    // holds, as a paste does; fetches by a clipboard manager do not count. An empty function stops
    // the calls.
    virtual void setTextReadHandler(std::function<void()> onRead) = 0;
};

} // namespace platform
