#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::log::SetSink([this](eng::log::Level level, std::string_view m) {
            if (level == eng::log::Level::Error) errors_.emplace_back(m);
        });
    }
    void TearDown() override { eng::log::SetSink({}); }
    std::string File(const std::string& name = "prefs.db") const { return (dir_ / name).string(); }
    std::vector<fs::path> Corrupt(const std::string& name = "prefs.db") const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dir_.path()))
            if (e.path().filename().string().starts_with(name + ".corrupt-") &&
                !e.path().filename().string().ends_with("-wal") &&
                !e.path().filename().string().ends_with("-shm"))
                out.push_back(e.path());
        return out;
    }
    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    test_support::TempDir dir_{"plk-prefs"};
    std::vector<std::string> errors_;
};

TEST_F(PrefsTest, ValuesRoundTripThroughTheFile) {
    const std::vector<float> floats = {0.1f,    -0.0f, 1e-38f,      FLT_MIN,
                                       FLT_MAX, 1.2f,  3.14159274f, std::nextafter(1.0f, 2.0f)};
    const std::string nasty = "it's \"quoted\"; DROP TABLE prefs;--";
    const std::string withNul("a\0b", 3);
    {
        auto p = eng::OpenSqlitePrefs(File());
        p->SetInt("MONEY", 1234);
        p->SetInt("NEG", INT32_MIN);
        for (size_t i = 0; i < floats.size(); ++i) p->SetFloat("F" + std::to_string(i), floats[i]);
        p->SetString("USESKIN", "NIGHT");
        p->SetString(nasty, nasty);
        p->SetString("NUL", withNul);
        p->SetString("ZH", "经典模式");
        EXPECT_TRUE(p->Commit());
    }
    auto p = eng::OpenSqlitePrefs(File());
    EXPECT_EQ(p->GetInt("MONEY"), 1234);
    EXPECT_EQ(p->GetInt("NEG"), INT32_MIN);
    for (size_t i = 0; i < floats.size(); ++i) {
        // Exact equality (SQLite keeps -0 as 0, which compares equal).
        EXPECT_EQ(p->GetFloat("F" + std::to_string(i), 99), floats[i]) << i;
    }
    EXPECT_EQ(p->GetString("USESKIN"), "NIGHT");
    EXPECT_EQ(p->GetString(nasty), nasty);
    EXPECT_EQ(p->GetString("NUL"), withNul);
    EXPECT_EQ(p->GetString("ZH"), "经典模式");
    EXPECT_TRUE(errors_.empty());
}

TEST_F(PrefsTest, ReadingAnotherKindGivesTheDefault) {
    auto p = eng::OpenSqlitePrefs(":memory:");
    p->SetInt("A", 5);
    p->SetFloat("B", 2.5f);
    p->SetString("C", "7");
    EXPECT_EQ(p->GetFloat("A", -1), -1);
    EXPECT_EQ(p->GetString("A", "def"), "def");
    EXPECT_EQ(p->GetInt("B", -1), -1);
    EXPECT_EQ(p->GetInt("C", -1), -1);
    EXPECT_EQ(p->GetInt("missing", 42), 42);
    EXPECT_TRUE(p->HasKey("A"));
    // A set with another kind replaces the value and its kind.
    p->SetString("A", "text");
    EXPECT_EQ(p->GetInt("A", -1), -1);
    EXPECT_EQ(p->GetString("A"), "text");
    EXPECT_TRUE(p->Commit());
}

TEST_F(PrefsTest, DeletesReachTheFileInTheNextCommit) {
    {
        auto p = eng::OpenSqlitePrefs(File());
        p->SetInt("A", 1);
        p->SetInt("B", 2);
        p->SetInt("C", 3);
        ASSERT_TRUE(p->Commit());
        p->DeleteKey("A");
        EXPECT_FALSE(p->HasKey("A"));
        ASSERT_TRUE(p->Commit());
    }
    {
        auto p = eng::OpenSqlitePrefs(File());
        EXPECT_FALSE(p->HasKey("A"));
        EXPECT_EQ(p->GetInt("B"), 2);
        p->DeleteAll();
        p->SetInt("D", 4);
        EXPECT_FALSE(p->HasKey("B"));
        ASSERT_TRUE(p->Commit());
    }
    auto p = eng::OpenSqlitePrefs(File());
    EXPECT_FALSE(p->HasKey("B"));
    EXPECT_FALSE(p->HasKey("C"));
    EXPECT_EQ(p->GetInt("D"), 4);
}

TEST_F(PrefsTest, OnlyChangesMakeTheStoreDirty) {
    auto p = eng::OpenSqlitePrefs(":memory:");
    EXPECT_FALSE(p->dirty());
    p->SetInt("A", 1);
    EXPECT_TRUE(p->dirty());
    EXPECT_TRUE(p->Commit());
    EXPECT_FALSE(p->dirty());
    p->SetInt("A", 1);
    p->DeleteKey("missing");
    EXPECT_FALSE(p->dirty());
    p->SetFloat("A", 1);
    EXPECT_TRUE(p->dirty());
}

TEST_F(PrefsTest, MissingFoldersAreCreated) {
    const std::string path = (dir_ / "a" / "b" / "prefs.db").string();
    {
        auto p = eng::OpenSqlitePrefs(path);
        p->SetInt("A", 9);
        EXPECT_TRUE(p->Commit());
    }
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(eng::OpenSqlitePrefs(path)->GetInt("A"), 9);
}

// A file we cannot use is kept aside, never deleted, and the game starts with a new store
// at the same path.
TEST_F(PrefsTest, UnreadableFilesAreKeptAsideAndANewStoreStarts) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // A database whose "prefs" table is not ours.
    const std::string foreign = File("foreign.db");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "CREATE TABLE prefs (a INTEGER)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    std::string sqliteHeaderGarbage = "SQLite format 3";
    sqliteHeaderGarbage.push_back('\0');
    sqliteHeaderGarbage += std::string(4096, '\x5a');
    const std::vector<Case> cases = {
        {"text", "this is not a database, just the player's notes\n"},
        {"damaged", sqliteHeaderGarbage},
        {"foreign schema", Slurp(foreign)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& e : fs::directory_iterator(dir_.path()))
            if (e.path().filename() != "foreign.db") fs::remove(e.path());
        errors_.clear();
        { std::ofstream(File(), std::ios::binary) << c.bytes; }
        {
            auto p = eng::OpenSqlitePrefs(File());
            EXPECT_FALSE(errors_.empty());
            EXPECT_FALSE(p->HasKey("A"));
            p->SetInt("A", 1);
            EXPECT_TRUE(p->Commit());
        }
        auto aside = Corrupt();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(Slurp(aside[0]) == c.bytes) << "the kept file must be unchanged";
        EXPECT_EQ(eng::OpenSqlitePrefs(File())->GetInt("A"), 1);
    }
}

TEST_F(PrefsTest, NoUsableFolderGivesAWorkingStoreInMemory) {
    // A regular file where the folder should be.
    std::ofstream(File("blocker")) << "x";
    auto p = eng::OpenSqlitePrefs((dir_ / "blocker" / "prefs.db").string());
    EXPECT_FALSE(errors_.empty());
    p->SetString("K", "v");
    EXPECT_EQ(p->GetString("K"), "v");
    EXPECT_EQ(Slurp(dir_ / "blocker"), "x");
}

TEST_F(PrefsTest, RowsOfUnknownKindAreSkipped) {
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
        sqlite3_exec(db,
                     "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                     "ival INTEGER, fval REAL, sval TEXT);"
                     "INSERT INTO prefs VALUES ('GOOD', 1, 5, NULL, NULL);"
                     "INSERT INTO prefs VALUES ('ODD', 9, 5, NULL, NULL);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    auto p = eng::OpenSqlitePrefs(File());
    EXPECT_EQ(p->GetInt("GOOD"), 5);
    EXPECT_FALSE(p->HasKey("ODD"));
    EXPECT_TRUE(Corrupt().empty());
}

// While another process holds the file, a commit fails, reports it, and keeps the values
// for the next try.
TEST_F(PrefsTest, AFailedCommitKeepsTheValuesPending) {
    auto p = eng::OpenSqlitePrefs(File());
    p->SetInt("A", 1);
    ASSERT_TRUE(p->Commit());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    p->SetInt("A", 2);
    p->DeleteAll();
    p->SetInt("B", 3);
    errors_.clear();
    EXPECT_FALSE(p->Commit());
    EXPECT_FALSE(errors_.empty());
    EXPECT_TRUE(p->dirty());
    EXPECT_EQ(p->GetInt("B"), 3);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_TRUE(p->Commit());
    p.reset();
    auto q = eng::OpenSqlitePrefs(File());
    EXPECT_FALSE(q->HasKey("A"));
    EXPECT_EQ(q->GetInt("B"), 3);
}

// A frame is the unit of saving: a process killed at any moment leaves every committed
// frame and no part of a frame that had not committed.
TEST_F(PrefsTest, AKilledProcessLeavesWholeFramesOnly) {
    const std::string path = File();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        eng::log::SetSink([](eng::log::Level, std::string_view) {});
        auto p = eng::OpenSqlitePrefs(path);
        for (int frame = 1;; ++frame) {
            p->SetInt("A", frame);
            p->SetString("B", std::to_string(frame));
            p->SetFloat("C", static_cast<float>(frame));
            if (frame % 7 == 0)
                p->DeleteKey("D");
            else
                p->SetInt("D", frame);
            if (!p->Commit()) _exit(3);
            // Set after the commit and never committed: must not survive the kill.
            p->SetInt("A", -frame);
            p->SetString("B", "torn");
            if (write(fds[1], &frame, sizeof frame) != sizeof frame) _exit(4);
        }
    }
    close(fds[1]);
    int last = 0, got = 0;
    while (last < 300 && read(fds[0], &got, sizeof got) == sizeof got) last = got;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(last, 300);

    auto p = eng::OpenSqlitePrefs(path);
    const int a = p->GetInt("A");
    EXPECT_GE(a, last);  // every commit that returned is there
    EXPECT_EQ(p->GetString("B"), std::to_string(a));
    EXPECT_EQ(p->GetFloat("C"), static_cast<float>(a));
    EXPECT_EQ(p->HasKey("D"), a % 7 != 0);
    EXPECT_TRUE(Corrupt().empty());
}

TEST_F(PrefsTest, MemoryStoreWorksAndCommits) {
    auto p = eng::OpenSqlitePrefs(":memory:");
    p->SetInt("A", 1);
    EXPECT_TRUE(p->Commit());
    EXPECT_EQ(p->GetInt("A"), 1);
    EXPECT_FALSE(fs::exists(":memory:"));
}

TEST(DefaultDataDir, FollowsXdgDataHomeElseHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(eng::DefaultDataDir(), fs::path("/data/xdg/plinkoro"));
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(eng::DefaultDataDir(), fs::path("/home/player/.local/share/plinkoro"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(eng::DefaultDataDir(), fs::path("/home/player/.local/share/plinkoro"));

    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
}

}  // namespace
