/*
 * Talks to the accessibility bus over a private D-Bus connection. connect() finds the bus address,
 * taking the AT_SPI_BUS_ADDRESS variable first and otherwise asking org.a11y.Bus on the session
 * bus, then opens a uniquely named connection. Every query goes through call(), which blocks for
 * at most answerTimeout and sorts failures into noAnswer (timed out) and error. ask() reduces a
 * reply to its first value. The public questions wrap ask() and convert that one QVariant into a
 * role number, state bits, an interface test or a list of child objects.
 */
#include "Voxtide/platform/linux/AtspiBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QUuid>
#include <chrono>

namespace platform {
namespace {

// A program that does not answer must not hold up the focus check's thread for long.
constexpr std::chrono::milliseconds answerTimeout {800};
// The session bus names the accessibility bus's address at once; this is for a slow session.
constexpr std::chrono::milliseconds addressTimeout {2000};

// D-Bus names used by the queries below; the Text interface is looked for in the GetInterfaces
// reply.
constexpr auto accessibleInterface = "org.a11y.atspi.Accessible";
constexpr auto textInterface = "org.a11y.atspi.Text";
constexpr auto registryService = "org.a11y.atspi.Registry";
constexpr auto rootPath = "/org/a11y/atspi/accessible/root";

// Returns no address when the variable is unset and the session bus gives an error, an empty reply
// or an empty string.
std::optional<QString> busAddress()
{
    // An empty variable counts as unset and falls through to the session bus question.
    if (const QString address = qEnvironmentVariable("AT_SPI_BUS_ADDRESS"); !address.isEmpty())
        return address;
    QDBusMessage request = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
    // This blocks the calling thread for up to addressTimeout (2000 ms).
    const QDBusMessage reply = QDBusConnection::sessionBus().call(request, QDBus::Block, static_cast<int>(addressTimeout.count()));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QString address = reply.arguments().constFirst().toString();
    return address.isEmpty() ? std::nullopt : std::optional(address);
}

// Decodes a D-Bus array of (bus name, object path) structures into Objects, in reply order. An
// empty array gives an empty vector.
std::vector<AtspiBus::Object> objectsIn(const QVariant& value)
{
    std::vector<AtspiBus::Object> objects;
    const QDBusArgument list = value.value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString service;
        QDBusObjectPath path;
        list.beginStructure();
        list >> service >> path;
        list.endStructure();
        objects.push_back({service, path.path()});
    }
    list.endArray();
    return objects;
}

} // namespace

// Private: the only way to build one is connect(), after it has seen the connection succeed.
AtspiBus::AtspiBus(QDBusConnection connection)
    : connection_(std::move(connection))
{
}

// Returns no bus when the address is unknown or the connection cannot be opened.
std::optional<AtspiBus> AtspiBus::connect()
{
    const std::optional<QString> address = busAddress();
    if (!address)
        return std::nullopt;
    // A name of its own, so this connection is not shared with Qt's accessibility bridge.
    QDBusConnection connection = QDBusConnection::connectToBus(*address, "voxtide-focus-" + QUuid::createUuid().toString());
    // connectToBus always returns a QDBusConnection object, so the check must be on isConnected().
    if (!connection.isConnected())
        return std::nullopt;
    return AtspiBus(std::move(connection));
}

// Sends one method call on this connection and waits for the reply, for at most answerTimeout (800
// ms).
AtspiBus::Answer<QVariantList> AtspiBus::call(const QString& service, const QString& path, const QString& interface,
    const QString& method, const QVariantList& arguments)
{
    QDBusMessage request = QDBusMessage::createMethodCall(service, path, interface, method);
    request.setArguments(arguments);
    const QDBusMessage reply = connection_.call(request, QDBus::Block, static_cast<int>(answerTimeout.count()));
    if (reply.type() != QDBusMessage::ReplyMessage) {
        // Only NoReply and Timeout mean the program stayed silent. Any other error name, such as a
        // vanished object, is reported as Failure::error.
        const bool silent = reply.errorName() == "org.freedesktop.DBus.Error.NoReply"
            || reply.errorName() == "org.freedesktop.DBus.Error.Timeout";
        return std::unexpected(silent ? Failure::noAnswer : Failure::error);
    }
    return reply.arguments();
}

// A successful reply with no values counts as an error, so callers always get a value they can
// convert.
AtspiBus::Answer<QVariant> AtspiBus::ask(const QString& service, const QString& path, const QString& interface,
    const QString& method, const QVariantList& arguments)
{
    return call(service, path, interface, method, arguments).and_then([](const QVariantList& values) -> Answer<QVariant> {
        if (values.isEmpty())
            return std::unexpected(Failure::error);
        return values.constFirst();
    });
}

bool AtspiBus::registerEvent(const QString& type)
{
    // True when the registry replied without an error; the reply's values are ignored.
    return call(registryService, "/org/a11y/atspi/registry", "org.a11y.atspi.Registry", "RegisterEvent", {type}).has_value();
}

AtspiBus::Answer<std::vector<AtspiBus::Object>> AtspiBus::applications()
{
    // The registry's root object lists one child per program on the bus.
    return children({registryService, rootPath});
}

AtspiBus::Answer<std::int64_t> AtspiBus::processId(const QString& service)
{
    // The bus daemon answers with an unsigned 32-bit value, which is widened to int64.
    return ask("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetConnectionUnixProcessID", {service})
        .transform([](const QVariant& value) { return static_cast<std::int64_t>(value.toUInt()); });
}

AtspiBus::Answer<std::uint32_t> AtspiBus::role(const Object& object)
{
    return ask(object.service, object.path, accessibleInterface, "GetRole").transform([](const QVariant& value) {
        return value.toUInt();
    });
}

AtspiBus::Answer<std::uint64_t> AtspiBus::states(const Object& object)
{
    return ask(object.service, object.path, accessibleInterface, "GetState").transform([](const QVariant& value) {
        // Two 32-bit words, the low one first.
        const QList<uint> words = qdbus_cast<QList<uint>>(value);
        // Example: words {5, 1} give (1 << 32) | 5 = 4294967301. A reply with fewer than two words
        // gives 0, meaning no state bits are set.
        return words.size() < 2 ? std::uint64_t {0} : (std::uint64_t {words[1]} << 32) | words[0];
    });
}

AtspiBus::Answer<bool> AtspiBus::hasTextInterface(const Object& object)
{
    return ask(object.service, object.path, accessibleInterface, "GetInterfaces").transform([](const QVariant& value) {
        // Gives false for a missing Text interface; a failed call stays a failure instead.
        return qdbus_cast<QStringList>(value).contains(textInterface);
    });
}

AtspiBus::Answer<std::vector<AtspiBus::Object>> AtspiBus::children(const Object& object)
{
    // objectsIn decodes the children, so a failed GetChildren call passes through unchanged.
    return ask(object.service, object.path, accessibleInterface, "GetChildren").transform(objectsIn);
}

} // namespace platform
