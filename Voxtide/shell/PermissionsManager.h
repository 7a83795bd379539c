#pragma once

#include <QObject>

// Answers whether Accessibility works right now (the program is trusted and a key watch can really
// be set up) and whether the permission is broken (it does not work although it has worked
// before for this user), and carries the repair: reset the program's Accessibility record, ask
// for trust again, open the Accessibility settings pane and check again.
//
// Threads: the published fields change on the GUI thread only, on a later turn of its event loop
// than the check that produced them.
class PermissionsManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isAccessibilityWorking READ isAccessibilityWorking NOTIFY isAccessibilityWorkingChanged)
    Q_PROPERTY(bool isPermissionBroken READ isPermissionBroken NOTIFY isPermissionBrokenChanged)
public:
    // Stored true by the first successful check, never cleared.
    static constexpr auto previouslyGrantedKey = "hasPreviouslyGrantedAccessibility";

    // The process's manager, made on first use and kept until the process ends.
    static PermissionsManager& shared();

    // Starts with both fields false and checks once. The program uses shared(); tests make their own.
    PermissionsManager();

    bool isAccessibilityWorking() const { return isAccessibilityWorking_; }
    bool isPermissionBroken() const { return isPermissionBroken_; }

    // Trusted and a key-down watch can be set up. Any thread; touches no state.
    static bool isAccessibilityFullyWorking();
    // Probes now and answers the outcome at once; the published fields follow on a later turn of
    // the GUI thread's event loop.
    bool checkAccessibilityStatus();
    void refreshPermissionStatus();
    // The repair. Returns after the reset tool has exited and the check has been asked for.
    void fixBrokenPermissions();

signals:
    void isAccessibilityWorkingChanged(bool isAccessibilityWorking);
    void isPermissionBrokenChanged(bool isPermissionBroken);

private:
    void publish(bool isWorking);
    void setAccessibilityWorking(bool value);
    void setPermissionBroken(bool value);

    bool isAccessibilityWorking_ = false;
    bool isPermissionBroken_ = false;
};
