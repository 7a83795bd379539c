/*
 * Tests the JSON-file settings store. Values survive reopening with their JSON type, and unchanged
 * writes send no changed signal. An unparsable file is moved aside, and writes from many threads,
 * bursts of changes and concurrent readers all end in whole, up-to-date files. Each test works
 * under a fresh temporary folder and reopens the same path with a second UserDefaults to see what
 * reached the disk. Pending writes are made to land either by flush or by the store's end.
 */
#include "Voxtide/platform/UserDefaults.h"
#include "tests/support/ConsoleCapture.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using platform::UserDefaults;

namespace {

struct UserDefaultsTest : testing::Test {
    QTemporaryDir folder;
    // The nested folders are not created by the fixture, so the store has to make them when it
    // first writes.
    QString path = folder.filePath("config/Voxtide/settings.json");
};

} // namespace

TEST_F(UserDefaultsTest, ValuesKeepTheirTypeAcrossARestart)
{
    {
        // The block ends this store before the reopen, so its changes reach the file only through
        // its destruction, with no flush.
        UserDefaults store(path);
        store.set("flag", false);
        store.set("text", "false");
        store.set("name", "tiny");
    }
    UserDefaults reopened(path);
    EXPECT_EQ(reopened.boolValue("flag"), std::optional(false));
    // The text "false" stays a JSON string and is not read back as a Boolean.
    EXPECT_EQ(reopened.boolValue("text"), std::nullopt) << "the text \"false\" is not a Boolean";
    EXPECT_EQ(reopened.string("text"), std::optional<QString>("false"));
    EXPECT_EQ(reopened.string("name"), std::optional<QString>("tiny"));
    // A key that was never set gives an undefined value, not a JSON null.
    EXPECT_TRUE(reopened.object("missing").isUndefined());
}

TEST_F(UserDefaultsTest, RemoveForgetsTheKeyAndChangesAreSignalled)
{
    UserDefaults store(path);
    QSignalSpy spy(&store, &UserDefaults::changed);
    store.set("cliMode", true);
    store.set("cliMode", true); // the same value again changes nothing
    store.remove("cliMode");
    store.flush();
    // Two signals: one for the first set and one for the remove; the repeated equal set sends
    // none.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), "cliMode");
    EXPECT_TRUE(UserDefaults(path).object("cliMode").isUndefined());
}

TEST_F(UserDefaultsTest, UnreadableFileIsKeptAsideNotOverwritten)
{
    // The folder is made by hand here so that a broken file can be placed before the store opens.
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{ not json");
    }
    // Started before the store opens, so whatever it prints on meeting the broken file is
    // captured; exactly one line is expected.
    testsupport::ConsoleCapture console;
    UserDefaults store(path);
    EXPECT_TRUE(store.object("anything").isUndefined());
    // The first write replaces the file at the original path; the broken content must by then be
    // kept in the ".unreadable" copy beside it.
    store.set("triggerKey", "fn");
    store.flush();

    QFile kept(path + ".unreadable");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "{ not json");
    EXPECT_EQ(UserDefaults(path).string("triggerKey"), std::optional<QString>("fn"));
    ASSERT_EQ(console.lines().size(), 1u);
}

TEST_F(UserDefaultsTest, WritesFromManyThreadsAreAllKept)
{
    UserDefaults store(path);
    std::vector<std::thread> writers;
    // 8 threads of 20 distinct keys each, 160 keys in all, set on one store with no lock of the
    // test's own.
    for (int t = 0; t < 8; ++t)
        writers.emplace_back([&store, t] {
            for (int i = 0; i < 20; ++i)
                store.set(QString("key%1-%2").arg(t).arg(i), i);
        });
    for (auto& writer : writers)
        writer.join();
    store.flush();
    UserDefaults reopened(path);
    for (int t = 0; t < 8; ++t)
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(reopened.object(QString("key%1-%2").arg(t).arg(i)).toInt(-1), i);
}

namespace {

// A value large enough that writing the file takes a while, so later changes queue behind a write.
QString bulkyText()
{
    // 1 << 20 is 1,048,576 characters, about a megabyte of JSON text.
    return QString(1 << 20, u'x');
}

// The two ways the pending changes are made to reach the file.
enum class Ending { flush, endOfTheStore };

struct LastChangeCase {
    const char* name;
    Ending ending;
};

class LastChange : public UserDefaultsTest, public testing::WithParamInterface<LastChangeCase> { };

} // namespace

TEST_P(LastChange, ReachesTheFile)
{
    constexpr int changes = 50;
    auto store = std::make_unique<UserDefaults>(path);
    store->set("bulk", bulkyText());
    // Fifty changes queue behind the bulky write; only the last value, 50, must be on disk after
    // the ending.
    for (int i = 1; i <= changes; ++i)
        store->set("counter", i);
    if (GetParam().ending == Ending::flush)
        store->flush();
    else
        store.reset();
    EXPECT_EQ(UserDefaults(path).object("counter").toInt(), changes);
}

INSTANTIATE_TEST_SUITE_P(Endings, LastChange,
    testing::Values(LastChangeCase {"flush", Ending::flush}, LastChangeCase {"endOfTheStore", Ending::endOfTheStore}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(UserDefaultsTest, AReaderNeverFindsAHalfWrittenFile)
{
    UserDefaults store(path);
    store.set("bulk", bulkyText());
    store.flush();
    std::atomic<bool> done = false;
    // Each set is followed by flush, so the file is rewritten 30 times while the main thread
    // reads.
    std::thread writer([&] {
        // One write per change: flushed, so none is merged into the next.
        for (int i = 0; i < 30; ++i) {
            store.set("counter", i);
            store.flush();
        }
        done = true;
    });
    int reads = 0;
    int broken = 0;
    // Reads until the writer is done; a read counts as broken if the file could not be opened or
    // did not parse.
    do {
        // The file is replaced, never missing or half there.
        QFile file(path);
        QJsonParseError error {};
        if (file.open(QIODevice::ReadOnly))
            QJsonDocument::fromJson(file.readAll(), &error);
        ++reads;
        broken += !file.isOpen() || error.error != QJsonParseError::NoError;
    } while (!done);
    writer.join();
    EXPECT_EQ(broken, 0) << "of " << reads << " reads";
    // 29 is the last i the writer set.
    EXPECT_EQ(UserDefaults(path).object("counter").toInt(), 29);
}
