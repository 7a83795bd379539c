/*
 * Fixes the behaviour every drawn leaf shares. Child lookups answer null or -1 and childCount
 * answers zero, setText does nothing, and actions carry no key bindings.
 */
#include "Voxtide/toolkit/VoxtideAccessibleLeaf.h"

QObject* VoxtideAccessibleLeaf::object() const
{
    // Not the object that draws it: that one has its own element.
    return nullptr;
}

QAccessibleInterface* VoxtideAccessibleLeaf::child(int) const
{
    return nullptr;
}

int VoxtideAccessibleLeaf::childCount() const
{
    return 0;
}

int VoxtideAccessibleLeaf::indexOfChild(const QAccessibleInterface*) const
{
    return -1;
}

QAccessibleInterface* VoxtideAccessibleLeaf::childAt(int, int) const
{
    return nullptr;
}

void VoxtideAccessibleLeaf::setText(QAccessible::Text, const QString&)
{
}

QStringList VoxtideAccessibleLeaf::keyBindingsForAction(const QString&) const
{
    return {};
}
