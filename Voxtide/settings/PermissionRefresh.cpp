/*
 * Calls refresh each time the application becomes active and each time the accessibility-granted
 * notification is posted. Both connections are dropped when context is destroyed, and each lambda
 * holds its own copy of refresh.
 */
#include "Voxtide/settings/PermissionRefresh.h"

#include "Voxtide/shell/NotificationCenter.h"
#include "Voxtide/shell/guide/AccessibilityOverlayController.h"

#include <QGuiApplication>

void refreshOnPermissionChanges(QObject* context, std::function<void()> refresh)
{
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, context, [refresh](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            refresh();
    });
    QObject::connect(&NotificationCenter::defaultCenter(), &NotificationCenter::posted, context, [refresh](const QString& name) {
        if (name == AccessibilityOverlayController::accessibilityGranted)
            refresh();
    });
}
