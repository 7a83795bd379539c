#include "Voxtide/platform/fake/FakePasteboard.h"

namespace platform {

std::size_t FakePasteboard::itemCount()
{
    return items_.size();
}

QStringList FakePasteboard::types(std::size_t item)
{
    QStringList types;
    if (item < items_.size())
        for (const auto& [type, bytes] : items_[item])
            types.append(type);
    return types;
}

std::optional<QByteArray> FakePasteboard::data(std::size_t item, const QString& type)
{
    if (item >= items_.size() || undeliverable_.contains(type))
        return std::nullopt;
    for (const auto& [entryType, bytes] : items_[item])
        if (entryType == type)
            return bytes;
    return std::nullopt;
}

void FakePasteboard::clearContents()
{
    items_.clear();
    ++changeCount_;
}

void FakePasteboard::writeItem(const std::vector<Entry>& entries)
{
    items_.push_back(entries);
    ++changeCount_;
    ++writeCount_;
}

void FakePasteboard::setItems(std::vector<Item> items)
{
    items_ = std::move(items);
    ++changeCount_;
}

} // namespace platform
