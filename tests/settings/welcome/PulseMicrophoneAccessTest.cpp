// The microphone permission as a real sound server answers it: the session's own, which has a
// microphone, and servers of the test's making that refuse this client or have no source.
#include "Voxtide/platform/linux/PulseMicrophoneAccess.h"
#include "tests/support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace {

using namespace std::chrono_literals;
using Status = platform::MicrophoneAccess::Status;

// A second sound server with only the protocol module (so no sink and no source), listening on a
// socket of its own. With admitsStrangers false it admits only clients that hold its cookie.
class BareSoundServer {
public:
    explicit BareSoundServer(bool admitsStrangers)
    {
        QDir(folder.path()).mkdir("runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile script(folder.filePath("server.pa"));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QString("load-module module-native-protocol-unix auth-anonymous=%1 socket=%2\n")
                         .arg(admitsStrangers ? 1 : 0)
                         .arg(socket())
                         .toUtf8());
        script.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", folder.path());
        environment.insert("XDG_RUNTIME_DIR", folder.filePath("runtime"));
        server.setProcessEnvironment(environment);
        server.setProcessChannelMode(QProcess::ForwardedChannels);
        server.start("pulseaudio", {"--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "-n", "-F", script.fileName()});
        EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return QFile::exists(socket()); }, 20s));
    }

    ~BareSoundServer()
    {
        server.kill();
        server.waitForFinished();
    }

    BareSoundServer(const BareSoundServer&) = delete;
    BareSoundServer& operator=(const BareSoundServer&) = delete;

    QString socket() const { return folder.filePath("native"); }

private:
    QTemporaryDir folder;
    QProcess server;
};

// Points this process's sound clients at another server while it lives.
class ServerAddress {
public:
    explicit ServerAddress(const QString& socket)
        : previous(qgetenv("PULSE_SERVER"))
    {
        qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
        // A cookie of our own: the refusing server's is a different one.
        qputenv("PULSE_COOKIE", cookieFolder.filePath("cookie").toUtf8());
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
    EXPECT_EQ(access.authorizationStatus(), Status::authorized);
    // The kept connection answers again.
    EXPECT_EQ(access.authorizationStatus(), Status::authorized);

    Answer answer;
    request(access, answer);
    EXPECT_TRUE(answer.granted);
    EXPECT_NE(answer.thread.load(), QThread::currentThread());
}

TEST(PulseMicrophoneAccess, IsRestrictedOnAServerWithoutSources)
{
    BareSoundServer server(true);
    ServerAddress address(server.socket());
    platform::PulseMicrophoneAccess access;
    EXPECT_EQ(access.authorizationStatus(), Status::restricted);

    Answer answer;
    request(access, answer);
    EXPECT_FALSE(answer.granted);
}

TEST(PulseMicrophoneAccess, IsDeniedWhenTheServerRefusesThisClient)
{
    BareSoundServer server(false);
    ServerAddress address(server.socket());
    platform::PulseMicrophoneAccess access;
    EXPECT_EQ(access.authorizationStatus(), Status::denied);

    Answer answer;
    request(access, answer);
    EXPECT_FALSE(answer.granted);
}

} // namespace
