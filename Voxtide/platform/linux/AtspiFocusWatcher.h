#pragma once

#include "Voxtide/platform/linux/AtspiBus.h"
#include "Voxtide/platform/linux/AtspiFocusRecord.h"

#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QObject>
#include <map>

namespace platform {

// Follows the programs' focus events on the accessibility bus and notes in the record what each
// program last said; looks through the program in front when asked, for a program that has said
// nothing yet. A program that left a question unanswered counts as hung, is not asked again for a
// while and, when in front, cannot be looked at.
//
// A key grab (the trigger key's own) takes the keyboard focus from the window in front for as long
// as the key is down, and GTK then reports that its focused element lost the focus, while the
// element still holds its window's focus. So when no window of the program in front is active,
// the element that lost the focus last, with none taken since, still counts as focused.
//
// Threads: lives on a thread of its own, where every question to another program waits.
class AtspiFocusWatcher : public QObject {
    Q_OBJECT
public:
    explicit AtspiFocusWatcher(AtspiFocusRecord& record);
    ~AtspiFocusWatcher() override;

    // Connects to the bus and asks the programs for their focus events.
    void start();
    // Answers the record's newest look request, if one is waiting.
    void look();

private slots:
    void focusChanged(const QDBusMessage& message);
    void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    // QDBusConnection::connect or disconnect, for one bus signal and slot.
    using SignalChange = bool (QDBusConnection::*)(const QString& service, const QString& path, const QString& interface,
        const QString& name, const QStringList& argumentMatch, const QString& signature, QObject* receiver, const char* slot);

    struct Found {
        AtspiBus::Object object;
        std::uint64_t states = 0;
        bool hasText = false;
    };
    // A look through a program's windows.
    struct Search {
        std::optional<Found> found;
        bool hasActiveWindow = false;
    };

    // Connects or disconnects, by change, each bus signal the watcher follows to its slot: the same
    // list both ways, so that none stays connected.
    void changeSignals(SignalChange change);
    AtspiFocusRecord::Answer lookAt(std::optional<std::int64_t> front);
    // The focused element in service's active windows, none when nothing there has the focus, and
    // whether any window of service is active.
    AtspiBus::Answer<Search> findFocused(const QString& service);
    // The element that lost the focus last in service, with none taken since, while it is shown.
    std::optional<Found> lostFocus(const QString& service);
    void findFocusedBelow(const AtspiBus::Object& node, std::optional<Found>& found, int depth);
    AtspiFocusRecord::Focus focusOf(std::int64_t processId, const Found& found);
    std::optional<std::int64_t> processIdOf(const QString& service);
    bool isHung(const QString& service);
    // Its thread is asked to end: a look in progress gives up at the next question.
    static bool isStopping();
    template <class T>
    AtspiBus::Answer<T> noting(const QString& service, AtspiBus::Answer<T> answer);

    AtspiFocusRecord& record_;
    std::optional<AtspiBus> bus_;
    std::map<QString, std::int64_t> processIds_;
    std::map<QString, QDeadlineTimer> hung_;
    std::map<QString, AtspiFocusRecord::Focus> lost_;
};

} // namespace platform
