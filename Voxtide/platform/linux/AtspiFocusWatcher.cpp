#include "Voxtide/platform/linux/AtspiFocusWatcher.h"

#include "Voxtide/platform/linux/ProcessIdMatch.h"

#include <QThread>
#include <atspi/atspi-constants.h>
#include <chrono>
#include <unistd.h>

namespace platform {
namespace {

// How long a program that left a question unanswered is left alone.
constexpr std::chrono::seconds hungPause {10};
// Deeper than any real window; stops a broken tree that points back at itself.
constexpr int maximumDepth = 64;

constexpr bool has(std::uint64_t states, AtspiStateType state)
{
    return (states >> state) & 1U;
}

QString roleNameOf(std::uint32_t role, bool isMultiLine)
{
    switch (role) {
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_PASSWORD_TEXT:
        return "AXTextField";
    case ATSPI_ROLE_TEXT:
        // Qt reports its one-line fields as text too, without the multi-line state.
        return isMultiLine ? "AXTextArea" : "AXTextField";
    case ATSPI_ROLE_TERMINAL:
        return "AXTextArea";
    case ATSPI_ROLE_COMBO_BOX:
        return "AXComboBox";
    default:
        return {};
    }
}

} // namespace

AtspiFocusWatcher::AtspiFocusWatcher(AtspiFocusRecord& record)
    : record_(record)
{
}

AtspiFocusWatcher::~AtspiFocusWatcher()
{
    if (!bus_)
        return;
    // Qt's D-Bus thread holds a plain pointer to each receiver of the bus's signals and follows its
    // destroyed signal; closing the connection there later disconnects from every receiver it still
    // holds. Both links go first, while this object is whole and the connection held open (the
    // signals' end waits for that thread), so that nothing there touches this object as it goes.
    changeSignals(&QDBusConnection::disconnect);
    disconnect(this, &QObject::destroyed, nullptr, nullptr);
    QDBusConnection::disconnectFromBus(bus_->connection().name());
}

void AtspiFocusWatcher::start()
{
    bus_ = AtspiBus::connect();
    if (!bus_) {
        record_.setServiceAvailable(false);
        return;
    }
    changeSignals(&QDBusConnection::connect);
    // Toolkits send only the events that someone has asked the registry for.
    bus_->registerEvent("object:state-changed:focused");
    record_.setServiceAvailable(true);
}

void AtspiFocusWatcher::changeSignals(SignalChange change)
{
    QDBusConnection& connection = bus_->connection();
    (connection.*change)({}, {}, "org.a11y.atspi.Event.Object", "StateChanged", {"focused"}, {}, this,
        SLOT(focusChanged(QDBusMessage)));
    (connection.*change)("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameOwnerChanged", {}, {},
        this, SLOT(nameOwnerChanged(QString, QString, QString)));
}

void AtspiFocusWatcher::look()
{
    const auto request = record_.takeLookRequest();
    if (!request)
        return;
    const auto [number, front] = *request;
    record_.finishLook(number, bus_ ? lookAt(front) : std::unexpected(FocusedElement::Failure::serviceUnavailable));
}

AtspiFocusRecord::Answer AtspiFocusWatcher::lookAt(std::optional<std::int64_t> front)
{
    using Failure = FocusedElement::Failure;
    const auto applications = bus_->applications();
    if (!applications)
        return std::unexpected(Failure::serviceUnavailable);
    // Only the program that owns the active window can hold the focus; when it is known but not on
    // the bus, or does not answer, nothing can be known about its focus.
    bool isFrontOnBus = false;
    std::optional<AtspiFocusRecord::Focus> best;
    for (const AtspiBus::Object& application : *applications) {
        if (isStopping())
            return std::unexpected(Failure::serviceUnavailable);
        const std::optional<std::int64_t> processId = processIdOf(application.service);
        if (!processId || isSameProcess(*processId, getpid()) || (front && !isSameProcess(*processId, *front)))
            continue;
        isFrontOnBus = true;
        const AtspiBus::Answer<Search> search = isHung(application.service)
            ? std::unexpected(AtspiBus::Failure::noAnswer)
            : findFocused(application.service);
        if (!search) {
            if (front)
                return std::unexpected(Failure::serviceUnavailable);
            continue;
        }
        std::optional<Found> found = search->found;
        if (!found && front && !search->hasActiveWindow)
            found = lostFocus(application.service);
        if (!found) {
            if (front)
                record_.remember(application.service, {*processId, {}, false, std::unexpected(Failure::noFocusedElement)});
            continue;
        }
        AtspiFocusRecord::Focus focus = focusOf(*processId, *found);
        record_.remember(application.service, focus);
        if (!best || focus.hasText)
            best = std::move(focus);
        if (best->hasText)
            break;
    }
    if (front && !isFrontOnBus)
        return std::unexpected(Failure::serviceUnavailable);
    if (!best)
        return std::unexpected(Failure::noFocusedElement);
    return best->answer;
}

AtspiBus::Answer<AtspiFocusWatcher::Search> AtspiFocusWatcher::findFocused(const QString& service)
{
    const auto windows = noting(service, bus_->children({service, "/org/a11y/atspi/accessible/root"}));
    if (!windows)
        return std::unexpected(windows.error());
    Search search;
    for (const AtspiBus::Object& window : *windows) {
        const auto states = noting(service, bus_->states(window));
        if (!states && states.error() == AtspiBus::Failure::noAnswer)
            return std::unexpected(states.error());
        if (states && has(*states, ATSPI_STATE_ACTIVE)) {
            search.hasActiveWindow = true;
            findFocusedBelow(window, search.found, 0);
        }
        if (search.found && search.found->hasText)
            break;
    }
    if (isHung(service))
        return std::unexpected(AtspiBus::Failure::noAnswer);
    return search;
}

std::optional<AtspiFocusWatcher::Found> AtspiFocusWatcher::lostFocus(const QString& service)
{
    const auto lost = lost_.find(service);
    if (lost == lost_.end())
        return std::nullopt;
    const auto states = noting(service, bus_->states(lost->second.object));
    if (!states || !has(*states, ATSPI_STATE_SHOWING))
        return std::nullopt;
    return Found {lost->second.object, *states, lost->second.hasText};
}

// Depth first through the showing part of node's subtree; stops at a focused element with text,
// since a text view also reports its focused viewport.
void AtspiFocusWatcher::findFocusedBelow(const AtspiBus::Object& node, std::optional<Found>& found, int depth)
{
    if (isStopping())
        return;
    const auto states = noting(node.service, bus_->states(node));
    if (!states || !has(*states, ATSPI_STATE_SHOWING))
        return;
    if (has(*states, ATSPI_STATE_FOCUSED)) {
        const bool hasText = noting(node.service, bus_->hasTextInterface(node)).value_or(false);
        if (!found || hasText) {
            found = Found {node, *states, hasText};
            if (hasText)
                return;
        }
    }
    // Lists and tables that manage their descendants can hold thousands of rows.
    if (depth >= maximumDepth || has(*states, ATSPI_STATE_MANAGES_DESCENDANTS))
        return;
    const auto children = noting(node.service, bus_->children(node));
    if (!children)
        return;
    for (const AtspiBus::Object& child : *children) {
        findFocusedBelow(child, found, depth + 1);
        if ((found && found->hasText) || isHung(node.service))
            return;
    }
}

AtspiFocusRecord::Focus AtspiFocusWatcher::focusOf(std::int64_t processId, const Found& found)
{
    AtspiFocusRecord::Focus focus {processId, found.object, found.hasText, FocusedElement::Description {}};
    if (has(found.states, ATSPI_STATE_READ_ONLY)) {
        focus.answer = FocusedElement::Description::readOnly();
        return focus;
    }
    const auto role = noting(found.object.service, bus_->role(found.object));
    focus.answer = FocusedElement::Description {
        .role = role ? roleNameOf(*role, has(found.states, ATSPI_STATE_MULTI_LINE)) : QString(),
        .hasSelectedTextRange = found.hasText,
        .hasInsertionPointLineNumber = found.hasText,
        .isValueSettable = has(found.states, ATSPI_STATE_EDITABLE),
        .isTerminal = role && *role == ATSPI_ROLE_TERMINAL,
    };
    return focus;
}

void AtspiFocusWatcher::focusChanged(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 2)
        return;
    const QString service = message.service();
    const AtspiBus::Object object {service, message.path()};
    // A program that speaks is not hung.
    hung_.erase(service);
    const std::optional<AtspiFocusRecord::Focus> previous = record_.focusOf(service);
    if (arguments.at(1).toInt() == 0) {
        if (previous && previous->object == object) {
            record_.forget(service);
            lost_.insert_or_assign(service, *previous);
        }
        return;
    }
    lost_.erase(service);
    const std::optional<std::int64_t> processId = processIdOf(service);
    if (!processId || isSameProcess(*processId, getpid()))
        return;
    const auto states = noting(service, bus_->states(object));
    if (!states) {
        record_.forget(service);
        return;
    }
    // Already gone again: a later event tells where the focus went.
    if (!has(*states, ATSPI_STATE_FOCUSED))
        return;
    const bool hasText = noting(service, bus_->hasTextInterface(object)).value_or(false);
    // A text view reports its focused viewport too: the text element keeps the answer while it
    // still has the focus.
    if (!hasText && previous && previous->hasText && previous->object != object) {
        const auto previousStates = noting(service, bus_->states(previous->object));
        if (previousStates && has(*previousStates, ATSPI_STATE_FOCUSED))
            return;
    }
    record_.remember(service, focusOf(*processId, Found {object, *states, hasText}));
}

void AtspiFocusWatcher::nameOwnerChanged(const QString& name, const QString&, const QString& newOwner)
{
    if (!newOwner.isEmpty())
        return;
    record_.forget(name);
    processIds_.erase(name);
    hung_.erase(name);
    lost_.erase(name);
}

std::optional<std::int64_t> AtspiFocusWatcher::processIdOf(const QString& service)
{
    if (const auto known = processIds_.find(service); known != processIds_.end())
        return known->second;
    const auto processId = bus_->processId(service);
    if (!processId)
        return std::nullopt;
    processIds_.emplace(service, *processId);
    return *processId;
}

bool AtspiFocusWatcher::isStopping()
{
    return QThread::currentThread()->isInterruptionRequested();
}

bool AtspiFocusWatcher::isHung(const QString& service)
{
    const auto hung = hung_.find(service);
    if (hung == hung_.end())
        return false;
    if (!hung->second.hasExpired())
        return true;
    hung_.erase(hung);
    return false;
}

template <class T>
AtspiBus::Answer<T> AtspiFocusWatcher::noting(const QString& service, AtspiBus::Answer<T> answer)
{
    if (!answer && answer.error() == AtspiBus::Failure::noAnswer)
        hung_.insert_or_assign(service, QDeadlineTimer(hungPause));
    return answer;
}

} // namespace platform
