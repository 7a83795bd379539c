// The microphone permission as the session's sound server answers it: with its microphone, with
// no source at all, and through a door that refuses this client.
#include "Voxtide/platform/linux/PulseMicrophoneAccess.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SessionTools.h"
#include "tests/support/UnansweringSoundServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>

namespace {

using namespace std::chrono_literals;
using Status = platform::MicrophoneAccess::Status;

// A second door into the session's sound server, a loopback TCP port, that admits only the
// clients holding the server's cookie (a local socket would also admit any client of its user).
class RefusingListener {
public:
    RefusingListener()
        : port(freePort())
        , module(testsupport::runTool("pactl", {"load-module", "module-native-protocol-tcp", "auth-anonymous=0",
              "listen=127.0.0.1", QString("port=%1").arg(port)}))
    {
        EXPECT_TRUE(module.has_value());
    }
    ~RefusingListener()
    {
        if (module)
            testsupport::runTool("pactl", {"unload-module", *module});
    }

    RefusingListener(const RefusingListener&) = delete;
    RefusingListener& operator=(const RefusingListener&) = delete;

    QString address() const { return QString("tcp:127.0.0.1:%1").arg(port); }

private:
    static quint16 freePort()
    {
        QTcpServer probe;
        EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
        return probe.serverPort();
    }

    quint16 port;
    std::optional<QString> module;
};

// Points this process's sound clients at another address of the server, with a cookie, while it
// lives. Without a cookie file, the client makes one of its own, which the server does not know.
class ServerAddress {
public:
    explicit ServerAddress(const QString& address, const QString& cookie = {})
        : previous(qgetenv("PULSE_SERVER"))
    {
        qputenv("PULSE_SERVER", address.toUtf8());
        qputenv("PULSE_COOKIE", (cookie.isEmpty() ? cookieFolder.filePath("cookie") : cookie).toUtf8());
    }
    ~ServerAddress()
    {
        qputenv("PULSE_SERVER", previous);
        qunsetenv("PULSE_COOKIE");
    }

    ServerAddress(const ServerAddress&) = delete;
    ServerAddress& operator=(const ServerAddress&) = delete;

private:
    QByteArray previous;
    QTemporaryDir cookieFolder;
};

// The answer to one request, and the thread it came on.
struct Answer {
    std::atomic<bool> arrived = false;
    std::atomic<bool> granted = false;
    std::atomic<QThread*> thread = nullptr;
};

// The status once the server has answered: a busy machine may take longer than a check waits.
Status answeredStatus(platform::MicrophoneAccess& access)
{
    Status status = Status::notDetermined;
    testsupport::runEventLoopUntil([&] { return (status = access.authorizationStatus()) != Status::notDetermined; }, 30s);
    return status;
}

void request(platform::MicrophoneAccess& access, Answer& answer)
{
    access.requestAccess([&answer](bool granted) {
        answer.granted = granted;
        answer.thread = QThread::currentThread();
        answer.arrived = true;
    });
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return answer.arrived.load(); }, 30s));
}

TEST(PulseMicrophoneAccess, GrantsWhileTheServerHasADefaultSource)
{
    platform::PulseMicrophoneAccess access;
    EXPECT_EQ(answeredStatus(access), Status::authorized);
    // The kept connection answers again.
    EXPECT_EQ(answeredStatus(access), Status::authorized);

    Answer answer;
    request(access, answer);
    EXPECT_TRUE(answer.granted);
    EXPECT_NE(answer.thread.load(), QThread::currentThread());
}

TEST(PulseMicrophoneAccess, IsRestrictedOnAServerWithoutSources)
{
    // Every sink goes with its monitor source, and nothing puts a stand-in sink back.
    for (const char* module : {"module-always-sink", "module-remap-source", "module-null-sink"})
        ASSERT_TRUE(testsupport::runTool("pactl", {"unload-module", module})) << module;
    platform::PulseMicrophoneAccess access;
    EXPECT_EQ(answeredStatus(access), Status::restricted);

    Answer answer;
    request(access, answer);
    EXPECT_FALSE(answer.granted);
}

TEST(PulseMicrophoneAccess, IsDeniedWhenTheServerRefusesThisClient)
{
    RefusingListener listener;
    {
        // The same door admits a client that holds the server's cookie.
        ServerAddress address(listener.address(), qEnvironmentVariable("VOXTIDE_SESSION_DIR") + "/.config/pulse/cookie");
        platform::PulseMicrophoneAccess admitted;
        ASSERT_EQ(answeredStatus(admitted), Status::authorized);
    }
    ServerAddress address(listener.address());
    platform::PulseMicrophoneAccess access;
    EXPECT_EQ(answeredStatus(access), Status::denied);

    Answer answer;
    request(access, answer);
    EXPECT_FALSE(answer.granted);
}

// A server that takes the connection and never answers, as a hung one does, leaves the status
// undetermined, a check does not wait for it again while it stays silent, and a request ends.
TEST(PulseMicrophoneAccess, ASilentServerLeavesTheStatusUndetermined)
{
    testsupport::UnansweringSoundServer silent;
    ASSERT_TRUE(silent.isReady());
    platform::PulseMicrophoneAccess access;
    for (int check = 0; check < 3; ++check)
        EXPECT_EQ(access.authorizationStatus(), Status::notDetermined);

    // A request is answered all the same: no grant.
    Answer answer;
    request(access, answer);
    EXPECT_FALSE(answer.granted);
}

} // namespace
