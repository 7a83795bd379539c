#pragma once

#include <QObject>
#include <functional>

// Calls refresh whenever a permission may have changed outside the view: when the program becomes
// active again (the user may come back from the desktop's settings) and when the accessibility
// guide has seen a grant. Connections live as long as context.
void refreshOnPermissionChanges(QObject* context, std::function<void()> refresh);
