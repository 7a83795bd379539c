/*
 * Holds clipboard items as lists of type and byte entries and counts changes and writes. It also
 * records whether this program or a simulated other program filled it last.
 */
#include "Voxtide/platform/fake/FakePasteboard.h"

namespace platform {

template <class Interface>
std::size_t FakePasteboardOf<Interface>::itemCount()
{
    return items_.size();
}

template <class Interface>
QStringList FakePasteboardOf<Interface>::types(std::size_t item)
{
    QStringList types;
    if (item < items_.size())
        for (const auto& [type, bytes] : items_[item])
            types.append(type);
    return types;
}

template <class Interface>
std::optional<QByteArray> FakePasteboardOf<Interface>::data(std::size_t item, const QString& type)
{
    // An undeliverable type answers none even when the item holds it.
    if (item >= items_.size() || undeliverable_.contains(type))
        return std::nullopt;
    for (const auto& [entryType, bytes] : items_[item])
        if (entryType == type)
            return bytes;
    return std::nullopt;
}

template <class Interface>
void FakePasteboardOf<Interface>::clearContents()
{
    items_.clear();
    holdsOwnContents_ = true;
    // Clearing changes the contents but is not a write: clearContents followed by two writeItem
    // calls gives changeCount 3 and writeCount 2.
    ++changeCount_;
}

template <class Interface>
void FakePasteboardOf<Interface>::writeItem(const std::vector<Entry>& entries)
{
    items_.push_back(entries);
    holdsOwnContents_ = true;
    ++changeCount_;
    ++writeCount_;
}

template <class Interface>
void FakePasteboardOf<Interface>::setItems(std::vector<Item> items)
{
    items_ = std::move(items);
    holdsOwnContents_ = false;
    ++changeCount_;
}

template <class Interface>
std::optional<QByteArray> FakePasteboardOf<Interface>::fetchText()
{
    std::optional<QByteArray> text = data(0, QString::fromLatin1(Pasteboard::stringType));
    // The handler runs only when text was found and this program owns the contents.
    if (text && holdsOwnContents_ && onTextRead_)
        onTextRead_();
    return text;
}

// The member definitions live in this file, so only these two explicitly instantiated interfaces
// can be linked against.
template class FakePasteboardOf<Pasteboard>;
template class FakePasteboardOf<PrimarySelection>;

} // namespace platform
