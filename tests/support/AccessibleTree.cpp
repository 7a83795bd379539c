/*
 * Lets tests read this process's accessibility tree through AT-SPI as plain AccessibleNode copies.
 * All library use goes through withAtspi, which holds one mutex and a private GLib main context
 * and initialises the library on first use. readAccessibleApplication scans the desktop's
 * applications for one whose process id is among the given ids, then copies it recursively with
 * readNode. readOwnAccessibleTree polls for that tree on a worker thread while the calling thread
 * keeps the Qt event loop running, so the application can answer.
 */
#include "tests/support/AccessibleTree.h"

#include "tests/support/EventLoop.h"

#include <QFile>
#include <QTextStream>
#include <atspi/atspi.h>
#include <unistd.h>
#include <atomic>
#include <mutex>
#include <thread>

namespace testsupport {

namespace {

// How long the reader waits before it asks again for a tree that is not complete yet.
constexpr std::chrono::milliseconds pollInterval{10};

// Takes ownership of a GLib-allocated string: it is converted from UTF-8 and then freed, so
// callers must not free it again.
QString takeText(gchar* text)
{
    const QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

// Copies the element and all its descendants depth-first. Each child reference is released once
// its copy is made, while the element passed in stays owned by the caller. A missing state set
// leaves isChecked and isShowing at their defaults.
AccessibleNode readNode(AtspiAccessible* element)
{
    AccessibleNode node;
    node.role = takeText(atspi_accessible_get_role_name(element, nullptr));
    node.name = takeText(atspi_accessible_get_name(element, nullptr));
    node.description = takeText(atspi_accessible_get_description(element, nullptr));
    if (AtspiStateSet* states = atspi_accessible_get_state_set(element)) {
        node.isChecked = atspi_state_set_contains(states, ATSPI_STATE_CHECKED);
        node.isShowing = atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
        g_object_unref(states);
    }
    // A negative count leaves the loop empty, and null children are skipped, so a partial tree is
    // still returned.
    const int count = atspi_accessible_get_child_count(element, nullptr);
    for (int i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(element, i, nullptr);
        if (child == nullptr)
            continue;
        node.children.push_back(readNode(child));
        g_object_unref(child);
    }
    return node;
}

// Indents two spaces per depth; for example, a hidden node at depth 2 with role push button and
// name OK prints as four spaces, then push button "OK" hidden.
void describe(const AccessibleNode& node, int depth, QTextStream& out)
{
    out << QString(depth * 2, u' ') << node.role << " \"" << node.name << "\"";
    if (!node.description.isEmpty())
        out << " (" << node.description << ")";
    out << (node.isChecked ? " checked" : "") << (node.isShowing ? "" : " hidden") << "\n";
    for (const AccessibleNode& child : node.children)
        describe(child, depth + 1, out);
}

// Pre-order search in which a hidden node is never matched but its children are still searched. An
// empty optional name matches any name.
void collect(const AccessibleNode& node, const QString& role, const std::optional<QString>& name,
    std::vector<const AccessibleNode*>& found)
{
    if (node.isShowing && node.role == role && (!name || node.name == *name))
        found.push_back(&node);
    for (const AccessibleNode& child : node.children)
        collect(child, role, name, found);
}

// This process's id in every PID namespace it is seen in: the accessibility registry may sit
// outside the session's namespace and know it by its outer id.
QList<qint64> ownProcessIds()
{
    // If /proc/self/status cannot be read, only getpid() is returned. Repeated ids do no harm,
    // since the list is only used with contains.
    QList<qint64> ids{getpid()};
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return ids;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("NSpid:"))
            for (const QByteArray& id : line.mid(6).simplified().split(' '))
                ids.append(id.toLongLong());
    return ids;
}

} // namespace

// The pointers point into this tree and stay valid only while it lives unchanged.
std::vector<const AccessibleNode*> AccessibleNode::findAll(const QString& wantedRole,
    const std::optional<QString>& wantedName) const
{
    std::vector<const AccessibleNode*> found;
    collect(*this, wantedRole, wantedName, found);
    return found;
}

// Returns the first match in pre-order, or nullptr when nothing showing matches.
const AccessibleNode* AccessibleNode::find(const QString& wantedRole, const QString& wantedName) const
{
    const auto found = findAll(wantedRole, wantedName);
    return found.empty() ? nullptr : found.front();
}

std::vector<QString> AccessibleNode::childNames() const
{
    std::vector<QString> names;
    for (const AccessibleNode& child : children)
        names.push_back(child.name);
    return names;
}

std::string AccessibleNode::outline() const
{
    QString text;
    QTextStream out(&text);
    describe(*this, 0, out);
    return text.toStdString();
}

void withAtspi(const std::function<void()>& work)
{
    static std::mutex mutex;
    static GMainContext* const context = g_main_context_new();
    // The lock is taken before the one-time initialisation, so setup, draining the bus events and
    // the work all run under the same mutex.
    const std::scoped_lock guard(mutex);
    static const bool initialised = [] {
        atspi_init();
        atspi_set_main_context(context);
        return true;
    }();
    Q_UNUSED(initialised);
    // What the bus sent since the last use: applications that came or went.
    while (g_main_context_iteration(context, FALSE)) { }
    work();
}

std::optional<AccessibleNode> readAccessibleApplication(const QList<qint64>& processIds)
{
    std::optional<AccessibleNode> tree;
    withAtspi([&] {
        AtspiAccessible* desktop = atspi_get_desktop(0);
        const int count = atspi_accessible_get_child_count(desktop, nullptr);
        // The scan stops at the first matching application.
        for (int i = 0; i < count && !tree; ++i) {
            AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, nullptr);
            if (application == nullptr)
                continue;
            // Every read goes to the application: what it shows now, not what was cached before.
            atspi_accessible_set_cache_mask(application, ATSPI_CACHE_NONE);
            if (processIds.contains(qint64(atspi_accessible_get_process_id(application, nullptr))))
                tree = readNode(application);
            g_object_unref(application);
        }
        g_object_unref(desktop);
    });
    return tree;
}

std::optional<AccessibleNode> readOwnAccessibleTree(const std::function<bool(const AccessibleNode&)>& isComplete,
    std::chrono::milliseconds limit)
{
    std::optional<AccessibleNode> latest;
    std::atomic<bool> done = false;
    std::atomic<bool> stopping = false;
    // The library's first use, here on the GUI thread (see withAtspi); the reading thread comes after.
    withAtspi([] {});
    // The reader captures by reference, and latest is read on this thread only after join, so the
    // two threads never touch it at the same time.
    std::thread reader([&] {
        while (!stopping) {
            if (std::optional<AccessibleNode> tree = readAccessibleApplication(ownProcessIds()))
                latest = std::move(tree);
            if (latest && isComplete(*latest))
                break;
            std::this_thread::sleep_for(pollInterval);
        }
        done = true;
    });
    // This thread keeps running the Qt event loop so the application can answer the reader's
    // queries until the tree is complete or the limit passes.
    runEventLoopUntil([&] { return done.load(); }, limit);
    stopping = true;
    // The last read may still wait for answers from this thread.
    runEventLoopUntil([&] { return done.load(); });
    reader.join();
    // Gives the last tree read, which may be incomplete when the limit ran out, or nullopt if the
    // application was never found.
    return latest;
}

} // namespace testsupport
