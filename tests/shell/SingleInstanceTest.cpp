// Starts of a program that keeps itself to one per session, each a process of its own in a runtime
// folder of the test's: whatever the earlier starts left behind, and however close together the new
// starts come, exactly one program runs afterwards, and it hears every start it refused.
#include "tests/support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using testsupport::runEventLoopUntil;

namespace {

class Start {
public:
    Start(const QString& runtimeFolder, bool busy)
        : Start(runtimeFolder, busy ? QStringList {QStringLiteral("busy")} : QStringList {})
    {
    }
    Start(const QString& runtimeFolder, const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
            while (process_.canReadLine())
                lines_ << QString::fromUtf8(process_.readLine()).trimmed();
        });
        process_.start(QStringLiteral(SINGLE_INSTANCE_PROBE), arguments);
    }
    ~Start() { kill(); }
    Start(const Start&) = delete;
    Start& operator=(const Start&) = delete;

    // Up and waiting for the word to claim the session.
    bool isReady() const { return !lines_.isEmpty(); }
    // Lets it claim the session; a busy program's second line lets its GUI thread answer.
    void go() { process_.write("go\n"); }
    void kill()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.kill();
        process_.waitForFinished();
    }
    bool hasClaimed() const { return lines_.size() > 1; }
    bool runs() const { return process_.state() != QProcess::NotRunning && lines_.value(1) == QStringLiteral("running"); }
    // Refused, its request taken or left waiting for the running program.
    bool wasRefused() const
    {
        return (lines_.value(1) == QStringLiteral("handed over") || lines_.value(1) == QStringLiteral("unanswered"))
            && process_.state() == QProcess::NotRunning
            && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    // Ended by itself with status 1, having said why in one line.
    bool failed() const
    {
        return process_.state() == QProcess::NotRunning && process_.exitStatus() == QProcess::NormalExit
            && process_.exitCode() == 1 && lines_.size() == 2;
    }
    // Ended by itself with status 0 after its one line on the claim.
    bool endedSaying(const QString& line) const
    {
        return process_.state() == QProcess::NotRunning && process_.exitStatus() == QProcess::NormalExit
            && process_.exitCode() == 0 && lines_.value(1) == line;
    }
    qsizetype activations() const { return lines_.count(QStringLiteral("activated")); }
    QString said() const { return lines_.join(QStringLiteral(" / ")); }

private:
    QProcess process_;
    QStringList lines_;
};

using Starts = std::vector<std::unique_ptr<Start>>;

struct ClaimCase {
    const char* name;
    // What runs, or was left behind, when the new starts come; it may add starts still running.
    std::function<void(const QString& runtimeFolder, Starts& earlier)> before;
    int newStarts;
    int rounds;
};

class SingleInstanceClaim : public testing::TestWithParam<ClaimCase> {
protected:
    QTemporaryDir runtimeFolder;
};

TEST_P(SingleInstanceClaim, EndsWithExactlyOneProgram)
{
    for (int round = 0; round < GetParam().rounds; ++round) {
        Starts earlier;
        GetParam().before(runtimeFolder.path(), earlier);
        Starts fresh;
        for (int i = 0; i < GetParam().newStarts; ++i)
            fresh.push_back(std::make_unique<Start>(runtimeFolder.path(), false));
        // All of them are up and waiting before any is let go.
        ASSERT_TRUE(runEventLoopUntil([&] { return std::ranges::all_of(fresh, &Start::isReady); }));
        for (const auto& start : fresh)
            start->go();
        ASSERT_TRUE(runEventLoopUntil([&] {
            return std::ranges::all_of(fresh, &Start::hasClaimed);
        })) << "round " << round;
        std::vector<Start*> all;
        for (Starts* group : {&earlier, &fresh})
            for (const auto& start : *group)
                all.push_back(start.get());
        ASSERT_TRUE(runEventLoopUntil([&] {
            return std::ranges::all_of(all, [](const Start* start) { return start->runs() || start->wasRefused(); });
        })) << "round " << round;
        ASSERT_EQ(std::ranges::count_if(all, &Start::runs), 1) << "round " << round;
        Start* const running = *std::ranges::find_if(all, &Start::runs);
        const auto refused = std::ranges::count_if(fresh, &Start::wasRefused);
        // The busy program hears each refused start once its GUI thread answers again.
        running->go();
        EXPECT_TRUE(runEventLoopUntil([&] { return running->activations() == refused; }))
            << "round " << round << ": " << running->said().toStdString();
        // Killed, as a crash would end it: the next round finds what it left.
        running->kill();
    }
}

void nothing(const QString&, Starts&) { }

void busyProgram(const QString& runtimeFolder, Starts& earlier)
{
    auto& busy = earlier.emplace_back(std::make_unique<Start>(runtimeFolder, true));
    ASSERT_TRUE(runEventLoopUntil([&] { return busy->isReady(); }));
    busy->go();
    ASSERT_TRUE(runEventLoopUntil([&] { return busy->runs(); }));
}

void killedProgram(const QString& runtimeFolder, Starts&)
{
    Start killed(runtimeFolder, false);
    ASSERT_TRUE(runEventLoopUntil([&] { return killed.isReady(); }));
    killed.go();
    ASSERT_TRUE(runEventLoopUntil([&] { return killed.runs(); }));
    killed.kill();
}

INSTANTIATE_TEST_SUITE_P(Cases, SingleInstanceClaim,
    testing::Values(ClaimCase {"aRunningProgramSlowToAnswer", busyProgram, 1, 1},
        ClaimCase {"theSocketOfAKilledProgram", killedProgram, 1, 1},
        ClaimCase {"twoStartsAtTheSameMoment", nothing, 2, 20}),
    [](const testing::TestParamInfo<ClaimCase>& row) { return std::string(row.param.name); });

// A program on its way out listens no more but still holds the claim for a moment: a start in
// that moment says it could not reach it, and a start once it has let go runs.
TEST(SingleInstanceQuitting, AStartCannotReachItAndRunsOnceItHasLetGo)
{
    const QTemporaryDir runtimeFolder;
    Start quitting(runtimeFolder.path(), QStringList {QStringLiteral("quitting")});
    ASSERT_TRUE(runEventLoopUntil([&] { return quitting.isReady(); }));
    quitting.go();
    ASSERT_TRUE(runEventLoopUntil([&] { return quitting.runs(); }));

    Start meanwhile(runtimeFolder.path(), false);
    ASSERT_TRUE(runEventLoopUntil([&] { return meanwhile.isReady(); }));
    meanwhile.go();
    ASSERT_TRUE(runEventLoopUntil([&] { return meanwhile.hasClaimed(); }));
    EXPECT_TRUE(runEventLoopUntil([&] { return meanwhile.endedSaying(QStringLiteral("unreachable")); })) << meanwhile.said().toStdString();

    quitting.go();
    Start after(runtimeFolder.path(), false);
    ASSERT_TRUE(runEventLoopUntil([&] { return after.isReady(); }));
    after.go();
    EXPECT_TRUE(runEventLoopUntil([&] { return after.runs(); })) << after.said().toStdString();
}

// Without its lock file nothing would keep a second program out: a start that cannot take it says
// why and does not run, and leaves no socket behind.
TEST(SingleInstanceWithoutLock, TheStartSaysWhyAndEnds)
{
    const QTemporaryDir parent;
    const struct {
        const char* name;
        bool isFile;
    } cases[] = {{"missing", false}, {"a-file", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString runtimeFolder = parent.filePath(QString::fromLatin1(c.name));
        if (c.isFile) {
            QFile file(runtimeFolder);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        Start start(runtimeFolder, false);
        ASSERT_TRUE(runEventLoopUntil([&] { return start.isReady(); }));
        start.go();
        ASSERT_TRUE(runEventLoopUntil([&] { return start.failed(); })) << start.said().toStdString();
        EXPECT_EQ(start.said(), QStringLiteral("ready / Voxtide cannot take its lock file %1/voxtide.lock (there is no folder %1), "
                                               "which keeps it to one copy per session.").arg(runtimeFolder));
        EXPECT_EQ(QDir(parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            c.isFile ? QStringList {QString::fromLatin1(c.name)} : QStringList {}) << "nothing made beside it";
    }
}

} // namespace
