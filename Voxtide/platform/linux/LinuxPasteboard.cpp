#include "Voxtide/platform/linux/LinuxPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>
#include <array>

namespace platform {
namespace {

// Targets of the selection protocol itself, which describe the transfer, not the contents.
constexpr std::array<const char*, 4> selectionBookkeepingTargets {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS"};

const QMimeData* currentContents()
{
    return QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
}

} // namespace

std::size_t LinuxPasteboard::itemCount()
{
    return types(0).isEmpty() ? 0 : 1;
}

QStringList LinuxPasteboard::types(std::size_t item)
{
    const QMimeData* contents = currentContents();
    if (item != 0 || contents == nullptr)
        return {};
    QStringList formats = contents->formats();
    formats.removeIf([](const QString& format) {
        return std::ranges::any_of(selectionBookkeepingTargets, [&](const char* target) { return format == QLatin1String(target); });
    });
    return formats;
}

std::optional<QByteArray> LinuxPasteboard::data(std::size_t item, const QString& type)
{
    const QMimeData* contents = currentContents();
    if (item != 0 || contents == nullptr || !contents->hasFormat(type))
        return std::nullopt;
    return contents->data(type);
}

void LinuxPasteboard::clearContents()
{
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

void LinuxPasteboard::writeItem(const std::vector<Entry>& entries)
{
    auto contents = std::make_unique<QMimeData>();
    for (const auto& [type, bytes] : entries)
        contents->setData(type, bytes);
    QGuiApplication::clipboard()->setMimeData(contents.release(), QClipboard::Clipboard);
}

} // namespace platform
