#pragma once

#include "Voxtide/models/ModelManager.h"
#include "Voxtide/platform/ApplicationResources.h"
#include "Voxtide/platform/UserDefaults.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

namespace modeltests {

namespace fs = std::filesystem;

// A private world for one test: the user's data and cache folders, the settings store and the
// shipped resources all live in one temporary folder, and are put back afterwards.
class ModelTestEnvironment {
public:
    ModelTestEnvironment()
        : dataHomeVariable("XDG_DATA_HOME", dataHome())
        , cacheHomeVariable("XDG_CACHE_HOME", cacheHome())
    {
        previousDefaults = platform::UserDefaults::replaceStandard(
            std::make_unique<platform::UserDefaults>(folder.filePath("config/settings.json")));
        previousResources = platform::ApplicationResources::replaceFolder(resources());
    }

    ~ModelTestEnvironment()
    {
        platform::ApplicationResources::replaceFolder(previousResources);
        platform::UserDefaults::replaceStandard(std::move(previousDefaults));
    }

    ModelTestEnvironment(const ModelTestEnvironment&) = delete;
    ModelTestEnvironment& operator=(const ModelTestEnvironment&) = delete;

    fs::path root() const { return folder.path().toStdString(); }
    fs::path dataHome() const { return root() / "data"; }
    fs::path modelsFolder() const { return dataHome() / "quillfern_scribe" / "Models"; }
    fs::path resources() const { return root() / "resources"; }
    fs::path cacheHome() const { return root() / "cache"; }
    // Where the build keeps the shipped model, and where a download of it lands.
    fs::path shippedModelCache() const { return cacheHome() / "voxtide"; }

    // The names in the models folder (hidden ones too).
    std::set<std::string> modelsFolderEntries() const { return entries(modelsFolder()); }

    // The names in folder (hidden ones too).
    static std::set<std::string> entries(const fs::path& folder)
    {
        std::set<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Every item under the test's folder outside the models folder that the test did not make.
    std::set<std::string> strayItems() const
    {
        std::set<std::string> stray;
        for (const auto& entry : fs::recursive_directory_iterator(root())) {
            const fs::path relative = entry.path().lexically_relative(root());
            const std::string first = relative.begin()->string();
            if (first == "config" || first == "resources" || first == "fixtures" || first == "cache")
                continue;
            if (relative.string().starts_with("data/quillfern_scribe"))
                continue;
            if (relative != "data")
                stray.insert(relative.string());
        }
        return stray;
    }

    static void writeFile(const fs::path& path, const std::string& bytes)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    static std::string readFile(const fs::path& path)
    {
        std::ifstream input(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(input), {});
    }

private:
    // An environment variable set to a folder for the object's life, then put back.
    class FolderVariable {
    public:
        FolderVariable(const char* name, const fs::path& folder)
            : name_(name)
            , previous_(qgetenv(name))
            , wasSet_(qEnvironmentVariableIsSet(name))
        {
            qputenv(name, QByteArray::fromStdString(folder.string()));
        }
        ~FolderVariable()
        {
            if (wasSet_)
                qputenv(name_, previous_);
            else
                qunsetenv(name_);
        }
        FolderVariable(const FolderVariable&) = delete;
        FolderVariable& operator=(const FolderVariable&) = delete;

    private:
        const char* name_;
        QByteArray previous_;
        bool wasSet_;
    };

    QTemporaryDir folder;
    FolderVariable dataHomeVariable;
    FolderVariable cacheHomeVariable;
    std::unique_ptr<platform::UserDefaults> previousDefaults;
    fs::path previousResources;
};

// The catalogue entry called name.
inline const WhisperModelInfo& modelNamed(const ModelManager& manager, const char* name)
{
    for (const WhisperModelInfo& entry : manager.models())
        if (entry.name == name)
            return entry;
    throw std::out_of_range(name);
}

} // namespace modeltests
