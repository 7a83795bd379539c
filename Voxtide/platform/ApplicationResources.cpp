/*
 * Finds the program's shipped files in the folder "resources" beside the executable, unless
 * replaceFolder() set another folder; one mutex guards that replacement, so folder(),
 * replaceFolder() and url() may run from any thread.
 */
#include "Voxtide/platform/ApplicationResources.h"

#include <QCoreApplication>
#include <mutex>
#include <utility>

namespace platform {
namespace {

std::mutex& folderMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::optional<std::filesystem::path>& replacedFolder()
{
    static std::optional<std::filesystem::path> folder;
    return folder;
}

std::filesystem::path besideProgram()
{
    return std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "resources";
}

} // namespace

std::filesystem::path ApplicationResources::folder()
{
    {
        std::scoped_lock guard(folderMutex());
        if (replacedFolder())
            return *replacedFolder();
    }
    // Built outside the lock, since it reads only the executable's folder and not the replacement.
    return besideProgram();
}

std::filesystem::path ApplicationResources::replaceFolder(std::filesystem::path folder)
{
    std::scoped_lock guard(folderMutex());
    std::optional<std::filesystem::path> previous = std::exchange(replacedFolder(), std::move(folder));
    // With no earlier replacement, answers the default folder, so a caller can pass the result
    // back to restore it.
    return previous ? *previous : besideProgram();
}

std::optional<std::filesystem::path> ApplicationResources::url(const QString& name, const QString& extension)
{
    const std::filesystem::path candidate = folder() / (name + "." + extension).toStdString();
    // A failed existence check (for instance, no permission) counts as absent instead of throwing.
    std::error_code error;
    if (!std::filesystem::exists(candidate, error))
        return std::nullopt;
    return candidate;
}

} // namespace platform
