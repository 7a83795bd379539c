#pragma once

#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// One element of an application's accessible tree, as a screen reader reads it over AT-SPI.
struct AccessibleNode {
    QString role; // AT-SPI's role name: "check box", "label", "button", ...
    QString name;
    QString description;
    bool isChecked = false;
    // Shown on the screen: a screen reader passes over the rest.
    bool isShowing = false;
    std::vector<AccessibleNode> children;

    // Every element shown below this one (itself included), depth first, that has wantedRole and,
    // when given, wantedName.
    std::vector<const AccessibleNode*> findAll(const QString& wantedRole,
        const std::optional<QString>& wantedName = {}) const;
    const AccessibleNode* find(const QString& wantedRole, const QString& wantedName) const;
    // The names of the children, in order.
    std::vector<QString> childNames() const;
    // The tree from here as indented lines of role, name, description and states, for a failure's
    // message.
    std::string outline() const;
};

// Runs work, which may call libatspi, with the library to itself. libatspi is not thread-safe and
// dispatches what the accessibility bus sends on a GLib main context, by default the one the GUI
// thread's Qt event loop runs: a read on another thread would race the GUI thread's dispatch of the
// same connection (an application that leaves the bus frees what the read holds). Every use goes
// through here: one at a time, with the bus dispatched on a context of its own, by the reading
// thread only. The first use must come from the GUI thread: it connects the bus on the default
// context and then moves it to the library's own, and a dispatch of the default context on another
// thread during that move wakes a context the move has just freed.
void withAtspi(const std::function<void()>& work);

// Reads the accessible tree of the application whose process has one of processIds (its ids in
// the PID namespaces it is seen in) on the session's accessibility bus, on the calling thread;
// none when no such application is registered. The application answers
// on its own GUI thread, so that thread must not be the caller's.
std::optional<AccessibleNode> readAccessibleApplication(const QList<qint64>& processIds);

// Reads this process's own tree as another process would: a thread of its own asks while the GUI
// thread's event loop runs and answers, until the tree read satisfies isComplete (the bridge
// registers the application, and the windows, a moment after they appear). When that does not
// happen within limit, the last tree read, none when the application never showed.
std::optional<AccessibleNode> readOwnAccessibleTree(const std::function<bool(const AccessibleNode&)>& isComplete,
    std::chrono::milliseconds limit = std::chrono::seconds(60));

} // namespace testsupport
