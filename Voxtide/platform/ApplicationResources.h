#pragma once

#include <QString>
#include <filesystem>
#include <optional>

namespace platform {

// The files that ship with the program (the shipped speech model, images, cue sounds): the folder
// "resources" beside the executable. Safe from any thread.
class ApplicationResources {
public:
    // The resource named name with extension extension (a file or a folder), if it is there.
    static std::optional<std::filesystem::path> url(const QString& name, const QString& extension);

    // The resources folder; tests point it elsewhere with replaceFolder() and restore the previous.
    static std::filesystem::path folder();
    static std::filesystem::path replaceFolder(std::filesystem::path folder);
};

} // namespace platform
