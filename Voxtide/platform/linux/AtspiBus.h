#pragma once

#include <QDBusConnection>
#include <QString>
#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

namespace platform {

// The accessibility bus spoken to directly over D-Bus: this process's own connection, and the few
// questions the focus check asks of the programs on it, each answered within a time limit.
//
// Threads: one thread at a time; each question blocks that thread (never the GUI thread) until the
// program answers or the limit passes.
class AtspiBus {
public:
    // One accessible object: the program's bus name and the object's path.
    struct Object {
        QString service;
        QString path;
        bool operator==(const Object&) const = default;
    };
    enum class Failure {
        noAnswer,   // the program did not answer within the limit: it may hang
        error,      // it answered with an error (the object or the program is gone)
    };
    template <class T>
    using Answer = std::expected<T, Failure>;

    // Connects to the session's accessibility bus; none when there is none.
    static std::optional<AtspiBus> connect();

    QDBusConnection& connection() { return connection_; }

    // Asks the registry to have the programs send events of type ("object:state-changed:focused").
    bool registerEvent(const QString& type);
    // The programs on the bus, as the registry lists them (each object is a program's root).
    Answer<std::vector<Object>> applications();
    // The process id of the program behind a bus name, as the bus daemon knows it.
    Answer<std::int64_t> processId(const QString& service);

    Answer<std::uint32_t> role(const Object& object);
    // The state bits, indexed by the accessibility service's state numbers.
    Answer<std::uint64_t> states(const Object& object);
    Answer<bool> hasTextInterface(const Object& object);
    Answer<std::vector<Object>> children(const Object& object);

private:
    explicit AtspiBus(QDBusConnection connection);

    // The reply's values.
    Answer<QVariantList> call(const QString& service, const QString& path, const QString& interface, const QString& method,
        const QVariantList& arguments = {});
    // The reply's first value.
    Answer<QVariant> ask(const QString& service, const QString& path, const QString& interface, const QString& method,
        const QVariantList& arguments = {});

    QDBusConnection connection_;
};

} // namespace platform
