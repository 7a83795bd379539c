/*
 * Polls the accessibility bus on a background thread for the application whose name matches
 * exactly, and keeps the names found below its windows in the order they appear, dropping repeats
 * of the name just before. The constructor brings up the library on the calling thread before it
 * starts the polling thread. The destructor sets the stop flag and joins that thread. names()
 * copies the list under the same mutex the polling thread holds when it appends.
 */
#include "tests/e2e/PillWatcher.h"

#include "tests/support/AccessibleTree.h"

#include <atspi/atspi.h>

namespace {

// The names below the program's windows, depth first.
void collectNames(AtspiAccessible* node, int depth, QStringList& names)
{
    const int count = atspi_accessible_get_child_count(node, nullptr);
    for (int i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
        if (child == nullptr)
            continue;
        // Depth 0 holds the application's windows, so their own names are skipped and only what
        // lies below them is kept.
        if (depth > 0) {
            gchar* name = atspi_accessible_get_name(child, nullptr);
            if (name != nullptr && *name != '\0')
                names << QString::fromUtf8(name);
            g_free(name);
        }
        collectNames(child, depth + 1, names);
        // Each child from get_child_at_index is a new reference; it is released once its subtree
        // has been walked.
        g_object_unref(child);
    }
}

} // namespace

PillWatcher::PillWatcher(QString applicationName)
    : applicationName_(std::move(applicationName))
{
    // The library's first use, here on the GUI thread (see withAtspi); the watching thread comes after.
    testsupport::withAtspi([] {});
    thread_ = std::thread([this] { run(); });
}

PillWatcher::~PillWatcher()
{
    // The flag is checked at the top of each poll, so the join waits for the poll in progress and
    // one sleep.
    stopping_ = true;
    thread_.join();
}

QStringList PillWatcher::names() const
{
    std::scoped_lock guard(mutex_);
    return names_;
}

void PillWatcher::run()
{
    while (!stopping_) {
        testsupport::withAtspi([this] {
            // Bus calls give up after one second, so an unresponsive application cannot hold the
            // loop away from the stop flag indefinitely.
            atspi_set_timeout(1000, 1000);
            AtspiAccessible* desktop = atspi_get_desktop(0);
            const int count = atspi_accessible_get_child_count(desktop, nullptr);
            for (int i = 0; i < count; ++i) {
                AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, nullptr);
                if (application == nullptr)
                    continue;
                // With caching off, every poll asks the application for its current names instead
                // of a label cached earlier.
                atspi_accessible_set_cache_mask(application, ATSPI_CACHE_NONE);
                gchar* name = atspi_accessible_get_name(application, nullptr);
                if (name != nullptr && QString::fromUtf8(name) == applicationName_) {
                    QStringList seen;
                    collectNames(application, 0, seen);
                    std::scoped_lock guard(mutex_);
                    // A name is added only when it differs from the last one kept, so a label seen
                    // on many polls appears once, but it can appear again after a different label.
                    for (const QString& shown : seen)
                        if (names_.isEmpty() || names_.last() != shown)
                            names_ << shown;
                }
                g_free(name);
                g_object_unref(application);
            }
            g_object_unref(desktop);
        });
        std::this_thread::sleep_for(pollInterval);
    }
}
