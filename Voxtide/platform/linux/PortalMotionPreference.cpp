/*
 * Answers whether motion should be reduced from two desktop portal settings, fetched lazily and
 * without blocking. The first call to prefersReducedMotion subscribes to the portal's
 * SettingChanged signal and sends two asynchronous Read calls; both the Read replies and later
 * signals go through take, which stores each setting in its own optional. Once the appearance
 * setting is known it decides; otherwise GNOME's animation switch does, and with neither known the
 * answer is false.
 */
#include "Voxtide/platform/linux/PortalMotionPreference.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace platform {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString reducedMotionKey = QStringLiteral("reduced-motion");
const QString gnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString enableAnimationsKey = QStringLiteral("enable-animations");
// The appearance setting is a number: only 1 counts as reduce, so 0 or any other value gives
// false.
constexpr unsigned int reducedMotionReduce = 1;

// The portal wraps a value once more in older versions of the Read call; unwrap every layer.
QVariant unwrapped(QVariant value)
{
    // A loop, not a single unwrap: a reply may hold a QDBusVariant inside a QDBusVariant, and each
    // pass peels one layer until a plain value such as a uint remains.
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

PortalMotionPreference::PortalMotionPreference() = default;

bool PortalMotionPreference::prefersReducedMotion()
{
    // Set-up happens on the first call only. The Read answers arrive later through the event loop,
    // so this first call itself still finds both settings unknown and answers false.
    if (!asked_) {
        asked_ = true;
        QDBusConnection::sessionBus().connect(portalService, portalPath, settingsInterface,
            QStringLiteral("SettingChanged"), this,
            SLOT(settingChanged(QString, QString, QDBusVariant)));
        ask(appearance, reducedMotionKey);
        ask(gnomeInterface, enableAnimationsKey);
    }
    if (reducedMotion_)
        return *reducedMotion_;
    return animationsOff_.value_or(false);
}

void PortalMotionPreference::settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value)
{
    take(nameSpace, key, value.variant());
}

void PortalMotionPreference::ask(const QString& nameSpace, const QString& key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    call << nameSpace << key;
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    // The pair is captured by value so the reply is stored under the setting it answers; an error
    // reply, such as no portal running, leaves that setting unknown.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, nameSpace, key](QDBusPendingCallWatcher* finished) {
        const QDBusPendingReply<QVariant> reply = *finished;
        if (!reply.isError())
            take(nameSpace, key, reply.value());
        // The watcher is parented to this object; deleteLater frees it once its finished handler
        // has run.
        finished->deleteLater();
    });
}

void PortalMotionPreference::take(const QString& nameSpace, const QString& key, const QVariant& value)
{
    const QVariant plain = unwrapped(value);
    // Any other namespace or key, as SettingChanged reports every portal setting, is ignored.
    if (nameSpace == appearance && key == reducedMotionKey)
        reducedMotion_ = plain.toUInt() == reducedMotionReduce;
    else if (nameSpace == gnomeInterface && key == enableAnimationsKey)
        animationsOff_ = !plain.toBool();
}

} // namespace platform
