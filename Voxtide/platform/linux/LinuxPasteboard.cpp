#include "Voxtide/platform/linux/LinuxPasteboard.h"

#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>
#include <array>
#include <utility>

namespace platform {
namespace {

// Targets of the selection protocol itself, which describe the transfer, not the contents.
constexpr std::array<const char*, 4> selectionBookkeepingTargets {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS"};

// QMimeData::data() answers an empty array both for empty contents and for a conversion the owner
// refused; the retrieval underneath it tells them apart with an invalid value for a refusal.
struct MimeDataRetrieval : QMimeData {
    using QMimeData::retrieveData;
};

} // namespace

template <class Interface>
std::size_t LinuxPasteboard<Interface>::itemCount()
{
    return types(0).isEmpty() ? 0 : 1;
}

template <class Interface>
QStringList LinuxPasteboard<Interface>::types(std::size_t item)
{
    const QMimeData* contents = QGuiApplication::clipboard()->mimeData(mode_);
    if (item != 0 || contents == nullptr)
        return {};
    QStringList formats = contents->formats();
    formats.removeIf([](const QString& format) {
        return std::ranges::any_of(selectionBookkeepingTargets, [&](const char* target) { return format == QLatin1String(target); });
    });
    return formats;
}

template <class Interface>
std::optional<QByteArray> LinuxPasteboard<Interface>::data(std::size_t item, const QString& type)
{
    const QMimeData* contents = QGuiApplication::clipboard()->mimeData(mode_);
    if (item != 0 || contents == nullptr || !contents->hasFormat(type))
        return std::nullopt;
    const QVariant value = (contents->*&MimeDataRetrieval::retrieveData)(type, QMetaType::fromType<QByteArray>());
    if (!value.isValid())
        return std::nullopt;
    return value.toByteArray();
}

template <class Interface>
void LinuxPasteboard<Interface>::clearContents()
{
    // Empty contents of this program's own rather than no owner, so that a write after the clear
    // changes the selection without a moment in which nobody owns it. Clipboard managers take an
    // ownerless selection for its owner gone and put their last entry back, which can win over the
    // write that follows; and a Qt owner that hears of its loss in that moment takes it for its own
    // clear and goes on believing it owns the selection.
    written_ = new QMimeData;
    cleared_ = written_;
    QGuiApplication::clipboard()->setMimeData(written_, mode_);
}

template <class Interface>
void LinuxPasteboard<Interface>::writeItem(const std::vector<Pasteboard::Entry>& entries)
{
    // A write right after a clear fills the cleared contents in place: one change of owner, not
    // two. Clipboard managers lose the second of two changes in quick succession and keep the
    // first. Nobody can have read the empty contents in between, since requests are served only
    // once the GUI thread returns to its event loop.
    const bool fillsClear = std::exchange(cleared_, nullptr) == written_ && holdsOwnContents();
    QMimeData* contents = fillsClear ? written_.data() : new QMimeData;
    for (const auto& [type, bytes] : entries)
        contents->setData(type, bytes);
    if (fillsClear)
        return;
    written_ = contents;
    QGuiApplication::clipboard()->setMimeData(written_, mode_);
}

template <class Interface>
bool LinuxPasteboard<Interface>::holdsOwnContents()
{
    // Qt answers its own contents only while the X server names this program as the owner (it
    // asks the server): another program's copy counts at once, even before Qt has heard of it. A
    // copy in a field of this program's own replaces the contents inside the process.
    return written_ != nullptr && QGuiApplication::clipboard()->mimeData(mode_) == written_;
}

template class LinuxPasteboard<Pasteboard>;
template class LinuxPasteboard<PrimarySelection>;

} // namespace platform
