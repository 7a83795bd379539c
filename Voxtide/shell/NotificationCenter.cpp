/*
 * Hands each posted name to every connected observer through one process-wide object's signal.
 */
#include "Voxtide/shell/NotificationCenter.h"

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::post(const QString& name)
{
    emit posted(name);
}
