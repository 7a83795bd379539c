#pragma once

#include "Voxtide/platform/MotionPreference.h"

#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

namespace platform {

// The reduce-motion wish as the desktop portal publishes it: the appearance setting
// "reduced-motion", else GNOME's "enable-animations". Asked once, without waiting, on first use and
// then followed through the portal's change signal; until an answer comes (or with no portal)
// motion stays on.
class PortalMotionPreference final : public QObject, public MotionPreference {
    Q_OBJECT
public:
    PortalMotionPreference();

    bool prefersReducedMotion() override;

private slots:
    void settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    void ask(const QString& nameSpace, const QString& key);
    void take(const QString& nameSpace, const QString& key, const QVariant& value);

    bool asked_ = false;
    std::optional<bool> reducedMotion_;   // the appearance setting
    std::optional<bool> animationsOff_;   // GNOME's setting
};

} // namespace platform
