#include "Voxtide/platform/linux/CueSounds.h"

#include "Voxtide/platform/ApplicationResources.h"

#include <QUrl>
#include <array>

namespace platform {
namespace {

constexpr std::array cueNames {"Pop", "Tink"};

} // namespace

CueSounds::CueSounds()
{
    for (const char* name : cueNames) {
        const auto file = ApplicationResources::url(QString::fromLatin1(name), QStringLiteral("wav"));
        if (!file)
            continue;
        auto effect = std::make_unique<QSoundEffect>();
        effect->setSource(QUrl::fromLocalFile(QString::fromStdString(file->string())));
        effects_.emplace(QString::fromLatin1(name), std::move(effect));
    }
}

CueSounds::~CueSounds() = default;

bool CueSounds::play(const QString& name)
{
    const auto found = effects_.find(name);
    if (found == effects_.end() || found->second->status() == QSoundEffect::Error)
        return false;
    found->second->play();
    return true;
}

} // namespace platform
