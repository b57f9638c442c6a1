/*
 * Runs the SQLite preference store through its public calls and checks both what the caller reads
 * back and what reaches the disk. The fixture gives each test its own temporary folder and gathers
 * error-level log lines, so a test can count how often a problem is reported. A typical test sets
 * values and commits inside a block, lets the store close at the block's end, then opens the same
 * path again to see what was saved. Trouble comes from hand-made files, from a SQLite file layer
 * with switchable faults, from a second open store, or from killing a forked child.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "tests/support/FaultyVfs.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink holds a pointer to this fixture and drops everything below Error, so errors_
        // counts only what is reported as an error.
        eng::log::SetSink([this](eng::log::Level level, std::string_view m) {
            if (level == eng::log::Level::Error) errors_.emplace_back(m);
        });
    }
    // An empty sink replaces the one that points at this fixture, since a later log call would
    // otherwise write into a destroyed errors_.
    void TearDown() override { eng::log::SetSink({}); }
    std::string File(const std::string& name = "prefs.db") const { return (dir_ / name).string(); }
    // Finds the files a store has set aside, which carry the store's name followed by ".corrupt-"
    // and a suffix. The "-wal" and "-shm" companions are left out, so one store set aside counts
    // once: "prefs.db.corrupt-1" is listed, "prefs.db.corrupt-1-wal" is not.
    std::vector<fs::path> Corrupt(const std::string& name = "prefs.db") const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dir_.path()))
            if (e.path().filename().string().starts_with(name + ".corrupt-") &&
                !e.path().filename().string().ends_with("-wal") &&
                !e.path().filename().string().ends_with("-shm"))
                out.push_back(e.path());
        return out;
    }
    // Reads in binary mode so that two results can be compared byte for byte. A file that cannot
    // be opened gives an empty string, not an error.
    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // The bytes of a real store whose key index has been overwritten: its rows still read,
    // but every save through the index would fail.
    std::string DamagedIndexStore() {
        const std::string path = File("damaged-index.db");
        {
            auto p = eng::OpenSqlitePrefs(path);
            for (int i = 0; i < 300; ++i) p->SetInt("KEY" + std::to_string(i), i);
            EXPECT_TRUE(p->Commit());
        }
        // The store above has closed at the end of its block, so the file can be opened here
        // directly and later read whole.
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* q = nullptr;
        // SQLite makes this index by itself for the text primary key of the prefs table; its root
        // page says which part of the file to damage.
        sqlite3_prepare_v2(db,
                           "SELECT rootpage FROM sqlite_master WHERE name = "
                           "'sqlite_autoindex_prefs_1'",
                           -1, &q, nullptr);
        EXPECT_EQ(sqlite3_step(q), SQLITE_ROW);
        const int page = sqlite3_column_int(q, 0);
        sqlite3_finalize(q);
        sqlite3_close(db);
        std::string bytes = Slurp(path);
        // Only the bytes are handed back. The caller writes them under the name it wants to test.
        fs::remove(path);
        // SQLite numbers pages from 1, so with pages of 4096 bytes page 3 starts at (3 - 1) * 4096
        // = 8192.
        const size_t at = static_cast<size_t>(page - 1) * 4096;
        EXPECT_GT(page, 1);
        EXPECT_LE(at + 4096, bytes.size());
        // The first 8 bytes, where the b-tree page header starts, stay as they were; the damage
        // falls on what follows. The table's own pages are not touched, which is why the rows can
        // still be read.
        for (size_t i = at + 8; i < at + 4096 && i < bytes.size(); ++i) bytes[i] = '\x5a';
        return bytes;
    }

    test_support::TempDir dir_{"plk-prefs"};
    std::vector<std::string> errors_;
};

TEST_F(PrefsTest, ValuesRoundTripThroughTheFile) {
    // Values that show any loss on the way: 0.1f has no exact binary form, 1e-38f is below FLT_MIN
    // and so subnormal, and the last one differs from 1 only in its lowest bit.
    const std::vector<float> floats = {0.1f,    -0.0f, 1e-38f,      FLT_MIN,
                                       FLT_MAX, 1.2f,  3.14159274f, std::nextafter(1.0f, 2.0f)};
    // Used both as a key and as a value; its quotes and semicolon would break any SQL statement
    // put together from raw text.
    const std::string nasty = "it's \"quoted\"; DROP TABLE prefs;--";
    // The length is given because the constructor would otherwise stop at the NUL and keep only
    // "a".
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
    // The default of 99 is none of the stored values, so a lost key cannot pass for a stored one,
    // as a default of 0 could for -0.0f.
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
    // Kinds are not converted into each other: the integer 5 is not read as 5.0, nor the string
    // "7" as 7. The default comes back just as it does for a missing key.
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
        // A delete shows in HasKey at once, but the row saved by the first commit leaves the file
        // only with the second.
        p->DeleteKey("A");
        EXPECT_FALSE(p->HasKey("A"));
        ASSERT_TRUE(p->Commit());
    }
    {
        auto p = eng::OpenSqlitePrefs(File());
        EXPECT_FALSE(p->HasKey("A"));
        EXPECT_EQ(p->GetInt("B"), 2);
        // The order matters: D is set after the clear and must outlive it, while B and C, saved by
        // the earlier store, must go. A commit that applied the clear last would lose D.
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
    // Setting the value already held, or deleting a key that is not there, changes nothing and so
    // leaves nothing to commit.
    p->SetInt("A", 1);
    p->DeleteKey("missing");
    EXPECT_FALSE(p->dirty());
    // The number is equal, but the kind goes from integer to float, and that counts as a change.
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
    // The temporary store closes at the end of this statement; the one that wrote the value closed
    // with the block above.
    EXPECT_EQ(eng::OpenSqlitePrefs(path)->GetInt("A"), 9);
}

// A file that SQLite cannot read as a database, or that fails its check, is kept aside,
// never deleted, and the game starts with a new store at the same path.
TEST_F(PrefsTest, UnreadableFilesAreKeptAsideAndANewStoreStarts) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // A SQLite file begins with these 15 characters and a NUL, which has to be added by hand
    // because a string built from a literal drops it. The file therefore looks like a database by
    // its first 16 bytes, while everything after them is garbage.
    std::string sqliteHeaderGarbage = "SQLite format 3";
    sqliteHeaderGarbage.push_back('\0');
    sqliteHeaderGarbage += std::string(4096, '\x5a');
    // The damaged index store is built here, in the test's own folder, before the loop empties
    // that folder for its first case.
    const std::vector<Case> cases = {
        {"text", "this is not a database, just the player's notes\n"},
        {"damaged", sqliteHeaderGarbage},
        {"damaged index", DamagedIndexStore()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files left from the case before would be counted by Corrupt() and spoil the check for
        // exactly one kept file.
        for (auto& e : fs::directory_iterator(dir_.path())) fs::remove(e.path());
        errors_.clear();
        { std::ofstream(File(), std::ios::binary) << c.bytes; }
        {
            auto p = eng::OpenSqlitePrefs(File());
            EXPECT_EQ(errors_.size(), 1u) << "said once";
            EXPECT_NE(p->notice().find("kept as"), std::string::npos) << p->notice();
            EXPECT_TRUE(p->persistent());
            EXPECT_FALSE(p->HasKey("A"));
            p->SetInt("A", 1);
            EXPECT_TRUE(p->Commit());
            // Several more commits show that the new store keeps working; the error count after
            // the block must still be the one from opening.
            for (int i = 0; i < 5; ++i) {
                p->SetInt("B", i);
                EXPECT_TRUE(p->Commit());
            }
        }
        EXPECT_EQ(errors_.size(), 1u) << "the new store saves";
        auto aside = Corrupt();
        ASSERT_EQ(aside.size(), 1u);
        // Comparing inside EXPECT_TRUE keeps a failure from printing two binary files.
        EXPECT_TRUE(Slurp(aside[0]) == c.bytes) << "the kept file must be unchanged";
        EXPECT_EQ(eng::OpenSqlitePrefs(File())->GetInt("A"), 1);
    }
}

// A database of some other program at the store's path is never changed: not a table
// made, not its journal mode switched, not moved. The game plays from memory and says so.
TEST_F(PrefsTest, AnotherProgramsDatabaseIsLeftByteForByte) {
    // Neither a table named prefs nor even one with the right columns is enough to claim a file:
    // the second case has other columns, the third has a table too many.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"other tables",
         "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);"
         "INSERT INTO notes VALUES (1, 'milk');"},
        {"a prefs table of its own",
         "CREATE TABLE prefs (a INTEGER); INSERT INTO prefs VALUES (1);"},
        {"our table beside others",
         "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ival INTEGER, "
         "fval REAL, sval TEXT); CREATE TABLE users (name TEXT);"},
    };
    for (const auto& [what, sql] : cases) {
        SCOPED_TRACE(what);
        for (auto& e : fs::directory_iterator(dir_.path())) fs::remove(e.path());
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        // Taken after the raw connection is closed, so these are the finished bytes of the other
        // program's file.
        const std::string before = Slurp(File());
        errors_.clear();
        {
            auto p = eng::OpenSqlitePrefs(File());
            EXPECT_EQ(errors_.size(), 1u);
            EXPECT_NE(p->notice().find("not a Plinkoro store"), std::string::npos) << p->notice();
            // A store that is not persistent still accepts values, and Commit returns true, so the
            // game's code needs no separate path for it.
            EXPECT_FALSE(p->persistent());
            p->SetInt("A", 1);
            EXPECT_TRUE(p->Commit());
            EXPECT_EQ(p->GetInt("A"), 1);
        }
        EXPECT_TRUE(Slurp(File()) == before);
        EXPECT_TRUE(Corrupt().empty());
        // Counts whatever is in the folder; the database itself must be the only entry, even after
        // a set and a commit.
        size_t files = 0;
        for (auto& e : fs::directory_iterator(dir_.path())) files += e.exists();
        EXPECT_EQ(files, 1u) << "no journal or log beside it";
    }
}

// A file that cannot be opened or written is kept as it is; what can be read is played
// with, nothing is saved, and the player is told once.
TEST_F(PrefsTest, AFileThatCannotBeWrittenIsKeptAndPlayedWithoutSaving) {
    {
        auto p = eng::OpenSqlitePrefs(File());
        p->SetInt("MAXSCORE", 900);
        ASSERT_TRUE(p->Commit());
    }
    // Read once the store has closed, so it is the settled file that each case below must leave as
    // it is.
    const std::string before = Slurp(File());
    struct Case {
        const char* what;
        // Points at one of the switches of FaultyVfs, which are static, so each row of the table
        // can name the fault it turns on.
        std::atomic<bool>* fault;
        int maxScore;  // what the game can still read
    };
    const std::vector<Case> cases = {
        {"read-only file", &test_support::FaultyVfs::readOnly, 900},
        {"no permission to open", &test_support::FaultyVfs::denyOpen, 0},
        {"full disk", &test_support::FaultyVfs::failWrites, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors_.clear();
        {
            // The faulty layer is in place and its fault switched on before the store opens, so
            // opening already meets the fault. It stays until the store has closed, so the save at
            // shutdown meets it as well.
            test_support::FaultyVfs vfs;
            *c.fault = true;
            auto p = eng::OpenSqlitePrefs(File());
            EXPECT_EQ(p->GetInt("MAXSCORE"), c.maxScore);
            // With a full disk the file can still be opened and read, so this case makes no demand
            // on persistent() or on the notice.
            if (c.fault != &test_support::FaultyVfs::failWrites) {
                EXPECT_FALSE(p->persistent());
                EXPECT_NE(p->notice().find("without saving"), std::string::npos) << p->notice();
            }
            for (int i = 0; i < 30; ++i) {
                p->SetInt("MAXSCORE", 1000 + i);
                // The result is left unchecked; what counts is that the values stay readable and
                // that 30 tries do not give 30 messages.
                p->Commit();
            }
            // The last round sets 1000 + 29 = 1029, which lives in memory only.
            EXPECT_EQ(p->GetInt("MAXSCORE"), 1029);
            // Closed by hand so that a message from shutdown is already in errors_ when it is
            // counted.
            p.reset();
            EXPECT_LE(errors_.size(), 2u) << "told once (and once more at shutdown)";
            EXPECT_GE(errors_.size(), 1u);
        }
        EXPECT_TRUE(Slurp(File()) == before);
        EXPECT_TRUE(Corrupt().empty());
        // With the fault gone the old score is read again; none of the values from 1000 to 1029
        // reached the file.
        EXPECT_EQ(eng::OpenSqlitePrefs(File())->GetInt("MAXSCORE"), 900);
    }
    // A full disk when there is no store yet: nothing to read, nothing made.
    {
        test_support::FaultyVfs vfs;
        test_support::FaultyVfs::failWrites = true;
        const std::string fresh = File("fresh.db");
        auto p = eng::OpenSqlitePrefs(fresh);
        // Unlike the store that already existed, a new one that cannot be written is known at
        // opening not to be persistent, and its commits then succeed in memory.
        EXPECT_FALSE(p->persistent());
        p->SetInt("A", 1);
        EXPECT_TRUE(p->Commit());
    }
}

// A second copy of the game finds the store held: it waits a moment, then plays without
// saving; the first copy's store is untouched and goes on saving.
TEST_F(PrefsTest, ASecondCopyPlaysWithoutSavingAndTheFirstKeepsItsStore) {
    // Stays open while the second store is opened, since the open store is what holds the file.
    auto first = eng::OpenSqlitePrefs(File());
    first->SetInt("MONEY", 50);
    ASSERT_TRUE(first->Commit());
    errors_.clear();
    {
        auto second = eng::OpenSqlitePrefs(File());
        EXPECT_NE(second->notice().find("another copy"), std::string::npos) << second->notice();
        EXPECT_FALSE(second->persistent());
        second->SetInt("MONEY", 0);
        EXPECT_TRUE(second->Commit());
    }
    EXPECT_EQ(errors_.size(), 1u);
    EXPECT_TRUE(Corrupt().empty());
    first->SetInt("MONEY", 60);
    EXPECT_TRUE(first->Commit());
    // The first store has to close before the last open, which would otherwise be a second copy
    // itself and not read the saved 60.
    first.reset();
    EXPECT_EQ(eng::OpenSqlitePrefs(File())->GetInt("MONEY"), 60);
}

TEST_F(PrefsTest, NoUsableFolderGivesAWorkingStoreInMemory) {
    // A regular file where the folder should be.
    std::ofstream(File("blocker")) << "x";
    // The folder cannot be made because "blocker" is a regular file, and that file must come
    // through unchanged.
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
        // The table has the columns the store itself uses, so the file is accepted. GOOD has kind
        // 1, an integer; kind 9 is one the store does not know.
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
    // One odd row is no reason to set the whole file aside.
    EXPECT_TRUE(Corrupt().empty());
}

// While the disk is full, a commit fails, is reported once (not every frame), and keeps
// the values for the next try; once there is room again they are saved.
TEST_F(PrefsTest, AFailedCommitKeepsTheValuesPending) {
    auto p = eng::OpenSqlitePrefs(File());
    p->SetInt("A", 1);
    ASSERT_TRUE(p->Commit());
    p.reset();

    test_support::FaultyVfs vfs;
    // Opened while writing still works, so this is a persistent store whose disk fills up later,
    // not one that falls back to memory at opening.
    p = eng::OpenSqlitePrefs(File());
    test_support::FaultyVfs::failWrites = true;
    p->SetInt("A", 2);
    // The clear comes between two sets, so what is pending is the clear followed by B = 3. Both
    // must survive the failed commits in that order.
    p->DeleteAll();
    p->SetInt("B", 3);
    errors_.clear();
    for (int frame = 0; frame < 100; ++frame) EXPECT_FALSE(p->Commit());
    EXPECT_EQ(errors_.size(), 1u);
    EXPECT_TRUE(p->dirty());
    EXPECT_EQ(p->GetInt("B"), 3);
    test_support::FaultyVfs::failWrites = false;

    // No value is set again before this: the commit has only what the failed ones kept.
    EXPECT_TRUE(p->Commit());
    // A failure at shutdown is said once too, and what was saved before stays whole.
    p->SetInt("C", 4);
    test_support::FaultyVfs::failWrites = true;
    errors_.clear();
    // Closing the store tries to save C, fails, and reports it; the count of 1 covers this failure
    // alone because errors_ was cleared just before.
    p.reset();
    EXPECT_EQ(errors_.size(), 1u);
    test_support::FaultyVfs::failWrites = false;
    // A is gone, so the pending clear did reach the file; B came with it in the commit that
    // worked, and C never got there.
    auto q = eng::OpenSqlitePrefs(File());
    EXPECT_FALSE(q->HasKey("A"));
    EXPECT_EQ(q->GetInt("B"), 3);
    EXPECT_FALSE(q->HasKey("C"));
    EXPECT_TRUE(Corrupt().empty());
}

// A frame is the unit of saving: a process killed at any moment leaves every committed
// frame and no part of a frame that had not committed.
TEST_F(PrefsTest, AKilledProcessLeavesWholeFramesOnly) {
    const std::string path = File();
    // The child sends each frame number through this pipe once its commit has returned, which
    // tells the parent what must be in the file.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        // Replaces the sink inherited from the fixture, so the child logs nothing into its copy of
        // the test.
        eng::log::SetSink([](eng::log::Level, std::string_view) {});
        auto p = eng::OpenSqlitePrefs(path);
        // The loop has no end of its own. The child leaves by the kill or by _exit, which runs no
        // destructors, so no closing save can tidy up the file and the child never goes on into
        // the rest of the test.
        for (int frame = 1;; ++frame) {
            p->SetInt("A", frame);
            p->SetString("B", std::to_string(frame));
            p->SetFloat("C", static_cast<float>(frame));
            // Makes deletes part of a frame too: D is missing after frame 14 and back after frame
            // 15, so its presence can be checked against the frame number.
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
    // The parent gives up its copy of the write end; with it open, read would wait forever if the
    // child had died early, instead of reporting the end of the pipe.
    close(fds[1]);
    int last = 0, got = 0;
    while (last < 300 && read(fds[0], &got, sizeof got) == sizeof got) last = got;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(fds[0]);
    // Proves that the kill ended the child and not one of its own exits, 3 for a failed commit or
    // 4 for a failed write.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(last, 300);

    auto p = eng::OpenSqlitePrefs(path);
    // May be larger than last, since the child runs on until the kill arrives. The other keys are
    // therefore checked against this number: if A is 301, B must be "301", and D must be missing
    // because 301 = 7 * 43.
    const int a = p->GetInt("A");
    EXPECT_GE(a, last);  // every commit that returned is there
    EXPECT_EQ(p->GetString("B"), std::to_string(a));
    EXPECT_EQ(p->GetFloat("C"), static_cast<float>(a));
    EXPECT_EQ(p->HasKey("D"), a % 7 != 0);
    EXPECT_TRUE(Corrupt().empty());
}

// A handle's writes land in the file as Set's do, and keep finding their key after keys are
// deleted, the whole store is cleared, other code sets the key, or the handle moves to
// another store.
TEST_F(PrefsTest, HandleWritesStoreWhatSetStores) {
    // Declared outside the block so that the same handles outlive the first store and are used
    // again on the second.
    eng::PrefStore::Handle score("SCORE"), speed("SPEED"), board("0");
    {
        auto p = eng::OpenSqlitePrefs(File());
        p->WriteInt(score, 5);
        p->WriteFloat(speed, 2.5f);
        p->WriteString(board, "8:4");
        ASSERT_TRUE(p->Commit());
        // Writing the same values through handles leaves the store clean, as the plain setters do.
        p->WriteInt(score, 5);
        p->WriteFloat(speed, 2.5f);
        p->WriteString(board, "8:4");
        EXPECT_FALSE(p->dirty());
        p->SetInt("SCORE", 7);  // by key, behind the handle's back
        // The handle wrote 5 before, but the store now holds 7. The write has to be compared with
        // the stored value, not with what the handle wrote last, or it would be skipped.
        p->WriteInt(score, 5);
        EXPECT_EQ(p->GetInt("SCORE"), 5);
        p->SetInt("OTHER", 1);
        p->DeleteKey("OTHER");
        // Removes the key that board has already written to, so the next write has to create it
        // anew.
        p->DeleteKey("0");
        p->WriteString(board, "16");
        p->WriteInt(speed, 3);  // another kind replaces the float
        ASSERT_TRUE(p->Commit());
        // Clears all three keys after the handles have used them. Only score is written again, so
        // SPEED and "0" must be missing from the file.
        p->DeleteAll();
        p->WriteInt(score, 9);
        EXPECT_FALSE(p->HasKey("0"));
        ASSERT_TRUE(p->Commit());
    }
    auto p = eng::OpenSqlitePrefs(File());
    EXPECT_EQ(p->GetInt("SCORE"), 9);
    EXPECT_FALSE(p->HasKey("SPEED"));
    EXPECT_FALSE(p->HasKey("0"));
    p->WriteString(board, "2");  // the same handle on a store opened after the last one
    p->WriteInt(score, 9);
    p->WriteFloat(speed, 1.5f);
    EXPECT_EQ(p->GetString("0"), "2");
    EXPECT_EQ(p->GetInt("SCORE"), 9);
    EXPECT_EQ(p->GetFloat("SPEED"), 1.5f);
    EXPECT_EQ(p->GetInt("SPEED", -1), -1);
}

TEST_F(PrefsTest, MemoryStoreWorksAndCommits) {
    auto p = eng::OpenSqlitePrefs(":memory:");
    p->SetInt("A", 1);
    EXPECT_TRUE(p->Commit());
    EXPECT_EQ(p->GetInt("A"), 1);
    // The name must not be taken for a path, which would leave a file called ":memory:" in the
    // working folder.
    EXPECT_FALSE(fs::exists(":memory:"));
}

TEST(DefaultDataDir, FollowsXdgDataHomeElseHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // The values are copied because changing the environment may invalidate the pointers from
    // getenv; after this the pointers only tell whether a variable was set.
    const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(eng::DefaultDataDir(), fs::path("/data/xdg/plinkoro"));
    // A relative XDG_DATA_HOME is passed over, and the folder under HOME is used as if the
    // variable were unset.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(eng::DefaultDataDir(), fs::path("/home/player/.local/share/plinkoro"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(eng::DefaultDataDir(), fs::path("/home/player/.local/share/plinkoro"));

    // XDG_DATA_HOME is unset by now, so it needs restoring only if it had a value; HOME was
    // overwritten and must be put back or removed.
    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
}

}  // namespace
