/*
 * Runs the build's model fetch script as a child process against a loopback HTTP server and checks
 * what it leaves in a cache folder and a resources folder, what it prints, and how many requests
 * reach the server. Each test gets a fresh temporary folder, server and generated model from the
 * fixture. runStep passes the address, SHA-1 and size as arguments and collects the merged output
 * as lines. The cases cover a good download that later runs take from the cache, downloads that
 * fail and leave only a failure note and one line while the build goes on, a server that is down,
 * a wrong file already in the cache, and the default address named by the script's help.
 */
#include "Voxtide/models/ModelManager.h"
#include "tests/support/LoopbackHttpServer.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>

using testing::Contains;
using testing::HasSubstr;
using testsupport::HttpResponse;
namespace fs = std::filesystem;

namespace {

// Generous: the step ends in well under a second here, but the machine may be busy.
constexpr int stepTimeLimitMs = 30'000;
const std::string missingLine = "no shipped speech model";

QByteArray generatedModel()
{
    // 3 << 20 is 3,145,728 bytes, which makes 12 pieces at the 256 KiB piece size used below.
    QByteArray bytes(3 << 20, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 131 % 251);
    return bytes;
}

QString sha1Of(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex(); }

QByteArray contents(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened reads as an empty array, so a comparison with the model fails
    // instead of throwing.
    return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(file), {}));
}

std::set<std::string> filesUnder(const fs::path& folder)
{
    std::set<std::string> names;
    // A folder that does not exist gives an empty set. Names are relative to the folder, so a
    // sub-folder and each file inside it both appear.
    if (fs::exists(folder))
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            names.insert(fs::relative(entry.path(), folder).string());
    return names;
}

// An address where nothing listens.
QString deadURL()
{
    // Binds an ephemeral port only to learn a free number, then closes it so that a connection to
    // it is refused.
    QTcpServer listener;
    listener.listen(QHostAddress::LocalHost, 0);
    const quint16 port = listener.serverPort();
    listener.close();
    return QString("http://127.0.0.1:%1/ggml-tiny.bin").arg(port);
}

struct StepRun {
    bool finished = false;
    int exitCode = -1;
    std::vector<std::string> lines;

    long linesWith(const std::string& text) const
    {
        // Counts lines that contain text, not occurrences, so two mentions on one line count once.
        return std::ranges::count_if(lines, [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
};

struct ShippedModelFetchTest : testing::Test {
    QTemporaryDir folder;
    // folder is declared first, so its path exists when cache and resources are built from it.
    // Likewise, server comes before modelURL.
    fs::path cache = fs::path(folder.path().toStdString()) / "cache";
    fs::path resources = fs::path(folder.path().toStdString()) / "build/resources";
    testsupport::LoopbackHttpServer server;
    QByteArray model = generatedModel();
    QString modelURL = server.baseURL() + "ggml-tiny.bin";

    // The build's fetch step for a model of the given address, SHA-1 and size.
    StepRun runStep(const QString& url, const QString& sha1, qint64 size) const
    {
        QProcess step;
        // Merges stderr into stdout so that error text such as "Connection refused" shows up among
        // the lines.
        step.setProcessChannelMode(QProcess::MergedChannels);
        step.start(VOXTIDE_FETCH_MODEL_SCRIPT, {"--into", QString::fromStdString(resources.string()), "--cache",
            QString::fromStdString(cache.string()), "--url", url, "--sha1", sha1, "--size", QString::number(size)});
        StepRun run;
        run.finished = step.waitForFinished(stepTimeLimitMs);
        run.exitCode = step.exitCode();
        // Empty pieces are dropped, so a trailing newline adds no line and a silent run leaves
        // lines empty.
        for (const QByteArray& line : step.readAll().split('\n'))
            if (!line.isEmpty())
                run.lines.push_back(line.toStdString());
        return run;
    }
    StepRun runStep() const { return runStep(modelURL, sha1Of(model), model.size()); }

    // One line, naming the address and where the file goes, and the build goes on.
    static void expectMissingModelLine(const StepRun& run, const QString& url, const fs::path& cached)
    {
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0);
        // ASSERT, not EXPECT, because the find_if below dereferences its result and needs exactly
        // one match.
        ASSERT_EQ(run.linesWith(missingLine), 1) << testing::PrintToString(run.lines);
        const std::string line = *std::ranges::find_if(run.lines, [](const std::string& l) { return l.contains(missingLine); });
        EXPECT_THAT(line, HasSubstr(url.toStdString()));
        // The line must name the cache path where a user can put the file by hand.
        EXPECT_THAT(line, HasSubstr("at " + cached.string() + " and build again"));
    }
};

TEST_F(ShippedModelFetchTest, GoodFileLandsOnceAndACleanBuildTakesItFromTheCache)
{
    // Served in 12 pieces of 256 KiB, so the step's progress output has a final 100% line to
    // report.
    server.serve("/ggml-tiny.bin", HttpResponse{.body = model, .pieceSize = 256 << 10});
    const StepRun first = runStep();
    ASSERT_TRUE(first.finished);
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.linesWith(missingLine), 0);
    EXPECT_EQ(first.linesWith("(100%)"), 1) << "progress";
    EXPECT_EQ(contents(resources / "ggml-tiny.bin"), model);

    // A second run with the file already in resources prints nothing at all.
    const StepRun second = runStep();
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(second.lines.empty()) << testing::PrintToString(second.lines);

    // Removing resources stands for a clean build. The cache survives, so the file comes from
    // there without a request.
    fs::remove_all(resources);
    const StepRun clean = runStep();
    EXPECT_EQ(clean.exitCode, 0);
    EXPECT_EQ(contents(resources / "ggml-tiny.bin"), model);

    // Three runs, one request in all.
    EXPECT_EQ(server.requestedPaths(), QStringList{"/ggml-tiny.bin"});
    EXPECT_EQ(filesUnder(cache), std::set<std::string>{"ggml-tiny.bin"});
    EXPECT_EQ(filesUnder(resources), std::set<std::string>{"ggml-tiny.bin"});
}

TEST_F(ShippedModelFetchTest, AFileThatIsNotTheModelLeavesNothingAndIsNotFetchedAgainAtOnce)
{
    // Each case fails differently: a SHA-1 that does not match, a size one byte too large, a
    // connection dropped halfway, and an HTTP 404.
    const struct {
        const char* path;
        HttpResponse response;
        QString sha1;
        qint64 size;
    } cases[] = {
        {"wrong-hash", {.body = model}, sha1Of("another model"), model.size()},
        {"wrong-size", {.body = model}, sha1Of(model), model.size() + 1},
        {"cut-off", {.body = model, .dropAfter = model.size() / 2}, sha1Of(model), model.size()},
        {"not-found", {.status = 404, .body = "no such file"}, sha1Of(model), model.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Clears the previous case's failure note, which would otherwise make this case's first
        // run skip the request.
        fs::remove_all(cache);
        const QString url = server.baseURL() + c.path;
        server.serve(QString("/") + c.path, c.response);

        expectMissingModelLine(runStep(url, c.sha1, c.size), url, cache / "ggml-tiny.bin");
        EXPECT_FALSE(fs::exists(resources));
        // A failed fetch keeps neither a partial file nor a resources folder.
        EXPECT_EQ(filesUnder(cache), std::set<std::string>{"ggml-tiny.bin.failed"}) << "only the note of the failure";

        // The next build says so again without asking the server.
        const qsizetype requests = server.requestedPaths().size();
        // With the .failed note present, the second run repeats the line, and the request count
        // below must not grow.
        expectMissingModelLine(runStep(url, c.sha1, c.size), url, cache / "ggml-tiny.bin");
        EXPECT_EQ(server.requestedPaths().size(), requests);
    }
}

TEST_F(ShippedModelFetchTest, ServerThatIsDownGivesTheLineAndTheBuildGoesOn)
{
    const QString url = deadURL();
    const StepRun run = runStep(url, sha1Of(model), model.size());
    expectMissingModelLine(run, url, cache / "ggml-tiny.bin");
    // The connection error from the step reaches the merged output.
    EXPECT_THAT(run.lines, Contains(HasSubstr("Connection refused")));
    EXPECT_FALSE(fs::exists(resources));
}

TEST_F(ShippedModelFetchTest, WrongFileInTheCacheIsDeletedAndTheModelFetched)
{
    fs::create_directories(cache);
    // Same size as the model but different bytes, so only the SHA-1 check can tell that it is
    // wrong.
    std::ofstream(cache / "ggml-tiny.bin", std::ios::binary) << std::string(model.size(), 'x');
    server.serve("/ggml-tiny.bin", HttpResponse{.body = model});

    const StepRun run = runStep();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.linesWith("deleted"), 1);
    EXPECT_EQ(contents(cache / "ggml-tiny.bin"), model);
    EXPECT_EQ(contents(resources / "ggml-tiny.bin"), model);
}

TEST(ShippedModelFetch, FetchesFromTheModelManagersDownloadFolder)
{
    QProcess step;
    step.start(VOXTIDE_FETCH_MODEL_SCRIPT, {"--help"});
    ASSERT_TRUE(step.waitForFinished(stepTimeLimitMs));
    EXPECT_EQ(step.exitCode(), 0);
    // simplified() turns line breaks into spaces and replace() removes the spaces, so an address
    // wrapped or indented in the help text still matches.
    EXPECT_THAT(step.readAllStandardOutput().simplified().replace(" ", "").toStdString(),
        HasSubstr((QString(ModelManager::defaultBaseDownloadURL) + "ggml-tiny.bin").toStdString()));
}

} // namespace
