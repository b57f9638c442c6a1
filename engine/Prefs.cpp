#include "engine/Prefs.h"

#include <sqlite3.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include "engine/Log.h"

namespace eng {

namespace {

// Values of the `kind` column. Stored in players' files: never renumber.
enum Kind : int { kInt = 1, kFloat = 2, kString = 3 };

struct Value {
    int kind = kInt;
    int ival = 0;
    float fval = 0;
    std::string sval;
};

// Heterogeneous lookup, so reads by string_view never build a std::string.
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using ValueMap = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;
using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
    "ival INTEGER, fval REAL, sval TEXT)";

std::string SqliteMessage(sqlite3* db, int rc) {
    std::string m = sqlite3_errstr(rc);
    if (db) {
        const char* detail = sqlite3_errmsg(db);
        if (detail && m != detail) m += std::string(" (") + detail + ")";
    }
    return m;
}

// Owns one prepared statement.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Stmt() { sqlite3_finalize(stmt_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    bool ok() const { return rc_ == SQLITE_OK && stmt_; }
    int prepareResult() const { return rc_; }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_ERROR;
};

int Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

std::string Timestamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Moves a damaged file out of the way, so the player's data is kept for recovery and the
// game can start a new store at the same path.
bool MoveAside(const std::filesystem::path& file, std::string& target) {
    std::error_code ec;
    const std::string base = file.string() + ".corrupt-" + Timestamp();
    target = base;
    for (int n = 1; std::filesystem::exists(target, ec); ++n)
        target = base + "-" + std::to_string(n);
    std::filesystem::rename(file, target, ec);
    if (ec) {
        log::Error("prefs: could not move " + file.string() + " aside: " + ec.message());
        return false;
    }
    // A journal left beside a bad file belongs to it; a new store must not replay it.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::filesystem::path side = file.string() + suffix;
        if (std::filesystem::exists(side, ec)) std::filesystem::rename(side, target + suffix, ec);
    }
    return true;
}

// What stood in the way of using a file as the store.
enum class Trouble {
    None,
    Damaged,  // not a database, or it fails its check: the only case moved aside
    Foreign,  // a database of some other program
    Busy,     // another process holds it
    Unusable  // cannot be opened or written: permissions, a full disk, a read-only medium
};

Trouble TroubleOf(int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return Trouble::Damaged;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Trouble::Busy;
        default:
            return Trouble::Unusable;
    }
}

// Another copy of the game may be just finishing its last save: so long it is waited for at
// start-up. A frame's save waits less, so a held lock costs the game a short stall at most.
constexpr int kOpenWaitMs = 1000;
constexpr int kCommitWaitMs = 200;
// At shutdown a save that found the file busy is tried again for this long.
constexpr auto kShutdownRetry = std::chrono::seconds(2);

constexpr const char* kColumns[] = {"key", "kind", "ival", "fval", "sval"};

class SqlitePrefs final : public PrefStore {
public:
    explicit SqlitePrefs(const std::string& path) { Open(path); }

    ~SqlitePrefs() override {
        // An orderly shutdown keeps what was set after the last frame's commit; a file that
        // is busy for a moment is waited for.
        const auto until = std::chrono::steady_clock::now() + kShutdownRetry;
        quiet_ = true;
        while (dirty() && !Commit() && lastTrouble_ == Trouble::Busy &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (dirty() && db_)
            log::Error("prefs: " + std::to_string(pending_.size()) +
                       " changed values could not be saved: " + lastError_);
        Close();
    }

    int GetInt(std::string_view key, int def) const override {
        auto it = values_.find(key);
        return it != values_.end() && it->second.kind == kInt ? it->second.ival : def;
    }
    float GetFloat(std::string_view key, float def) const override {
        auto it = values_.find(key);
        return it != values_.end() && it->second.kind == kFloat ? it->second.fval : def;
    }
    std::string GetString(std::string_view key, std::string_view def) const override {
        auto it = values_.find(key);
        if (it != values_.end() && it->second.kind == kString) return it->second.sval;
        return std::string(def);
    }

    // Unchanged values are not written again: a frame that stores the same score every step
    // should not cost a transaction.
    void SetInt(std::string_view key, int v) override {
        auto it = values_.find(key);
        if (it != values_.end() && it->second.kind == kInt && it->second.ival == v) return;
        Upsert(key) = Value{kInt, v, 0, {}};
    }
    void SetFloat(std::string_view key, float v) override {
        auto it = values_.find(key);
        if (it != values_.end() && it->second.kind == kFloat &&
            std::bit_cast<uint32_t>(it->second.fval) == std::bit_cast<uint32_t>(v))
            return;
        Upsert(key) = Value{kFloat, 0, v, {}};
    }
    void SetString(std::string_view key, std::string_view v) override {
        auto it = values_.find(key);
        if (it != values_.end() && it->second.kind == kString && it->second.sval == v) return;
        Upsert(key) = Value{kString, 0, 0, std::string(v)};
    }

    // The map's entries stay where they are until erased, so a handle keeps pointing at its
    // key's value until the store loses a key.
    void WriteInt(Handle& h, int v) override {
        Value* e = Find(h);
        if (!e) return SetInt(h.key, v);
        if (e->kind == kInt && e->ival == v) return;
        MarkPending(h.key);
        *e = Value{kInt, v, 0, {}};
    }
    void WriteFloat(Handle& h, float v) override {
        Value* e = Find(h);
        if (!e) return SetFloat(h.key, v);
        if (e->kind == kFloat && std::bit_cast<uint32_t>(e->fval) == std::bit_cast<uint32_t>(v))
            return;
        MarkPending(h.key);
        *e = Value{kFloat, 0, v, {}};
    }
    void WriteString(Handle& h, std::string_view v) override {
        Value* e = Find(h);
        if (!e) return SetString(h.key, v);
        if (e->kind == kString && e->sval == v) return;
        MarkPending(h.key);
        e->kind = kString;
        e->ival = 0;
        e->fval = 0;
        e->sval.assign(v);
    }

    bool HasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }

    void DeleteKey(std::string_view key) override {
        auto it = values_.find(key);
        if (it == values_.end()) return;
        values_.erase(it);
        epoch_ = NewEpoch();
        MarkPending(key);
    }

    void DeleteAll() override {
        values_.clear();
        epoch_ = NewEpoch();
        pending_.clear();
        clearAll_ = true;
    }

    bool Commit() override {
        if (!dirty()) return true;
        if (!persistent_) {
            pending_.clear();
            clearAll_ = false;
            return true;
        }
        if (!db_) return false;
        if (!Write()) {
            // Told once, not every frame: the values stay pending and every frame tries again.
            if (!failing_ && !quiet_)
                log::Error("prefs: saving failed, kept to try again: " + lastError_);
            failing_ = true;
            return false;
        }
        if (failing_ && !quiet_) log::Info("prefs: saving works again");
        failing_ = false;
        lastTrouble_ = Trouble::None;
        pending_.clear();
        clearAll_ = false;
        return true;
    }

    bool dirty() const override { return clearAll_ || !pending_.empty(); }
    bool persistent() const override { return persistent_; }
    std::string notice() const override { return notice_; }

private:
    // Epochs are never reused, not even by another store at the same address.
    static uint64_t NewEpoch() {
        static std::atomic<uint64_t> last{0};
        return ++last;
    }
    Value* Find(Handle& h) {
        if (h.store == this && h.epoch == epoch_) return static_cast<Value*>(h.entry);
        auto it = values_.find(h.key);
        if (it == values_.end()) return nullptr;
        h.store = this;
        h.epoch = epoch_;
        h.entry = &it->second;
        return &it->second;
    }

    Value& Upsert(std::string_view key) {
        MarkPending(key);
        auto it = values_.find(key);
        if (it == values_.end()) it = values_.emplace(std::string(key), Value{}).first;
        return it->second;
    }
    void MarkPending(std::string_view key) {
        if (pending_.find(key) == pending_.end()) pending_.emplace(key);
    }

    void Open(const std::string& path) {
        if (path == ":memory:") {
            OpenMemory();
            return;
        }
        std::filesystem::path file(path);
        std::error_code ec;
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
        std::string why;
        Trouble t = OpenFile(path, why);
        if (t == Trouble::None) {
            persistent_ = true;
            log::Info("prefs: opened " + path + " (" + std::to_string(values_.size()) + " keys)");
            return;
        }
        if (t == Trouble::Damaged) {
            std::string keptAs;
            std::string again;
            if (MoveAside(file, keptAs) && OpenFile(path, again) == Trouble::None) {
                persistent_ = true;
                Tell("the saved game in " + path + " could not be read (" + why +
                     "); it is kept as " + keptAs + " and a new one is started");
                return;
            }
            Tell("the saved game in " + path + " could not be read (" + why +
                 ") and no new one can be made there; this game is not saved");
        } else if (t == Trouble::Foreign) {
            Tell(path + " is not a Plinkoro store (" + why +
                 "); it is left as it is and this game is not saved");
        } else if (t == Trouble::Busy) {
            Tell("another copy of Plinkoro is using " + path + "; this one plays without saving");
        } else {
            // What can still be read is played with: progress is shown, nothing is lost.
            ReadOnly(path);
            Tell(path + " cannot be used for saving (" + why + "); this game plays without saving");
        }
        ValueMap kept = std::move(values_);
        OpenMemory();
        values_ = std::move(kept);
    }

    void Tell(std::string what) {
        notice_ = std::move(what);
        log::Error("prefs: " + notice_);
    }

    // A store that keeps nothing needs no database: the values in memory are the store, and
    // nothing would ever read a database in memory back.
    void OpenMemory() {
        Close();
        values_.clear();
    }

    Trouble Failed(int rc, std::string& why) {
        why = SqliteMessage(db_, rc);
        Close();
        values_.clear();
        return TroubleOf(rc);
    }

    // Opens `path` as our store; nothing is written to a file before it is known to be ours.
    Trouble OpenFile(const std::string& path, std::string& why) {
        Close();
        values_.clear();
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) return Failed(rc, why);
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, kOpenWaitMs);
        if (sqlite3_db_readonly(db_, "main") == 1) {
            why = "the file is read-only";
            Close();
            return Trouble::Unusable;
        }
        // The store is this process's alone while it runs: a second copy of the game finds
        // it locked instead of saving over this one's games.
        Exec(db_, "PRAGMA locking_mode=EXCLUSIVE");
        bool empty = true;
        Trouble t = CheckOurs(empty, why);
        if (t != Trouble::None) {
            Close();
            return t;
        }
        if (!empty && !Load(rc)) return Failed(rc, why);
        // Taking the write lock now, while nothing else is done, keeps it for the run.
        rc = Exec(db_, "BEGIN EXCLUSIVE");
        if (rc == SQLITE_OK && empty) rc = Exec(db_, kSchema);
        if (rc == SQLITE_OK) rc = Exec(db_, "COMMIT");
        if (rc != SQLITE_OK) {
            const int code = rc;
            if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
            return Failed(code, why);
        }
        // WAL: a commit is one append to the log, complete when COMMIT returns, so a killed
        // process never loses it and never leaves half of it. NORMAL syncs at checkpoints
        // only; after a power cut the last commits may roll back but the file stays whole.
        // If the pragma fails the rollback journal stays, also atomic.
        if (Exec(db_, "PRAGMA journal_mode=WAL") != SQLITE_OK)
            log::Warn("prefs: no write-ahead log for " + path);
        Exec(db_, "PRAGMA synchronous=NORMAL");
        sqlite3_busy_timeout(db_, kCommitWaitMs);
        return Trouble::None;
    }

    // Whether the open file is one of our stores (or empty, to become one), and whole.
    Trouble CheckOurs(bool& empty, std::string& why) {
        std::vector<std::string> others;
        bool prefs = false;
        {
            Stmt q(db_, "SELECT type, name FROM sqlite_master");
            if (!q.ok()) return Failed(q.prepareResult(), why);
            int rc;
            while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
                empty = false;
                const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
                const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 1));
                const std::string n = name ? name : "";
                if (type && std::string_view(type) == "table" && n == "prefs")
                    prefs = true;
                else if (n != "sqlite_autoindex_prefs_1")
                    others.push_back(n);
            }
            if (rc != SQLITE_DONE) return Failed(rc, why);
        }
        if (!empty) {
            if (!others.empty()) {
                why = "it holds " + others.front() + (others.size() > 1 ? " and more" : "");
                return Trouble::Foreign;
            }
            if (!prefs || !OurColumns()) {
                why = "its prefs table is not ours";
                return Trouble::Foreign;
            }
        }
        Stmt check(db_, "PRAGMA quick_check");
        if (!check.ok()) return Failed(check.prepareResult(), why);
        std::string found;
        int rc;
        while ((rc = sqlite3_step(check.get())) == SQLITE_ROW) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
            const std::string_view line = t ? t : "";
            if (line == "ok") break;
            // The first finding names the damage (after a header naming the database).
            found = line;
            if (found.starts_with("***") && found.find('\n') != std::string::npos)
                found.erase(0, found.find('\n') + 1);
            found = found.substr(0, found.find('\n'));
            break;
        }
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Failed(rc, why);
        if (rc == SQLITE_DONE || !found.empty()) {
            why = "its check failed: " + (found.empty() ? std::string("no result") : found);
            return Trouble::Damaged;
        }
        return Trouble::None;
    }

    bool OurColumns() {
        Stmt q(db_, "PRAGMA table_info(prefs)");
        if (!q.ok()) return false;
        size_t n = 0;
        while (sqlite3_step(q.get()) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 1));
            if (n >= std::size(kColumns) || !name || std::string_view(name) != kColumns[n])
                return false;
            ++n;
        }
        return n == std::size(kColumns);
    }

    // The values of a file that cannot be written, read without changing it. A store in WAL
    // mode cannot always be read so (the log's index needs a writable folder); then it is
    // read as a file that never changes, without what its log may still hold.
    void ReadOnly(const std::string& path) {
        std::string why;
        if (!ReadOnlyAt(path, SQLITE_OPEN_READONLY, why) &&
            !ReadOnlyAt("file:" + UriPath(path) + "?immutable=1",
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, why))
            log::Warn("prefs: nothing could be read from " + path + ": " + why);
    }

    static std::string UriPath(const std::string& path) {
        std::string out;
        for (unsigned char c : path) {
            if (c == '%' || c == '?' || c == '#' || c < 0x20) {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
        return out;
    }

    bool ReadOnlyAt(const std::string& name, int flags, std::string& why) {
        Close();
        values_.clear();
        int rc = sqlite3_open_v2(name.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(db_, kCommitWaitMs);
            bool empty = true;
            if (CheckOurs(empty, why) != Trouble::None) return false;  // closed by the check
            if (empty || Load(rc)) {
                Close();
                return true;
            }
        }
        why = SqliteMessage(db_, rc);
        Close();
        values_.clear();
        return false;
    }

    bool Load(int& rc) {
        Stmt q(db_, "SELECT key, kind, ival, fval, sval FROM prefs");
        if (!q.ok()) {
            rc = q.prepareResult();
            return false;
        }
        while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
            sqlite3_stmt* s = q.get();
            const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            if (!k) continue;
            std::string key(k, static_cast<size_t>(sqlite3_column_bytes(s, 0)));
            Value v;
            v.kind = sqlite3_column_int(s, 1);
            switch (v.kind) {
                case kInt: {
                    sqlite3_int64 i = sqlite3_column_int64(s, 2);
                    v.ival = static_cast<int>(i < INT_MIN ? INT_MIN : i > INT_MAX ? INT_MAX : i);
                    break;
                }
                case kFloat: {
                    // A float column may hold any double: out of a float's range it is held at
                    // the largest float rather than becoming infinite.
                    const double d = sqlite3_column_double(s, 3);
                    v.fval = std::isnan(d)  ? 0.f
                             : d > FLT_MAX  ? FLT_MAX
                             : d < -FLT_MAX ? -FLT_MAX
                                            : static_cast<float>(d);
                    break;
                }
                case kString: {
                    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 4));
                    if (t) v.sval.assign(t, static_cast<size_t>(sqlite3_column_bytes(s, 4)));
                    break;
                }
                default:
                    log::Warn("prefs: skipping key " + key + " of unknown kind " +
                              std::to_string(v.kind));
                    continue;
            }
            values_.insert_or_assign(std::move(key), std::move(v));
        }
        if (rc != SQLITE_DONE) {
            values_.clear();
            return false;
        }
        return true;
    }

    void Close() {
        put_.reset();
        del_.reset();
        begin_.reset();
        commit_.reset();
        if (db_) sqlite3_close_v2(db_);
        db_ = nullptr;
    }

    // The statements of a save, prepared on the first save of a connection: a game saves
    // after most shots, and parsing the same SQL each time cost more than the writes.
    bool Prepared(std::unique_ptr<Stmt>& stmt, const char* sql, int& rc) {
        if (!stmt) {
            stmt = std::make_unique<Stmt>(db_, sql);
            if (!stmt->ok()) {
                rc = stmt->prepareResult();
                stmt.reset();
                return false;
            }
        }
        sqlite3_reset(stmt->get());
        return true;
    }

    int Run(std::unique_ptr<Stmt>& stmt, const char* sql) {
        int rc = SQLITE_OK;
        if (!Prepared(stmt, sql, rc)) return rc;
        rc = sqlite3_step(stmt->get());
        sqlite3_reset(stmt->get());
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // One transaction for everything pending; on any failure it is rolled back whole.
    bool Write() {
        int rc = Run(begin_, "BEGIN IMMEDIATE");
        if (rc != SQLITE_OK) return Rollback(rc);
        if (clearAll_) {
            rc = Exec(db_, "DELETE FROM prefs");
            if (rc != SQLITE_OK) return Rollback(rc);
        }
        if (!Prepared(put_,
                      "INSERT OR REPLACE INTO prefs (key, kind, ival, fval, sval) VALUES (?1, ?2, "
                      "?3, ?4, ?5)",
                      rc))
            return Rollback(rc);
        if (!Prepared(del_, "DELETE FROM prefs WHERE key = ?1", rc)) return Rollback(rc);
        for (const std::string& key : pending_) {
            auto it = values_.find(key);
            sqlite3_stmt* s = it != values_.end() ? put_->get() : del_->get();
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
            sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            if (it != values_.end()) {
                const Value& v = it->second;
                sqlite3_bind_int(s, 2, v.kind);
                if (v.kind == kInt) sqlite3_bind_int64(s, 3, v.ival);
                if (v.kind == kFloat) sqlite3_bind_double(s, 4, static_cast<double>(v.fval));
                if (v.kind == kString)
                    sqlite3_bind_text(s, 5, v.sval.data(), static_cast<int>(v.sval.size()),
                                      SQLITE_STATIC);
            }
            rc = sqlite3_step(s);
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
            if (rc != SQLITE_DONE) return Rollback(rc);
        }
        rc = Run(commit_, "COMMIT");
        if (rc != SQLITE_OK) return Rollback(rc);
        return true;
    }

    bool Rollback(int rc) {
        lastError_ = SqliteMessage(db_, rc);
        lastTrouble_ = TroubleOf(rc);
        if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
        return false;
    }

    sqlite3* db_ = nullptr;
    std::unique_ptr<Stmt> put_, del_, begin_, commit_;
    ValueMap values_;
    uint64_t epoch_ = NewEpoch();  // a new one whenever a key is erased
    KeySet pending_;
    bool clearAll_ = false;
    bool persistent_ = false;
    bool failing_ = false;
    bool quiet_ = false;  // shutting down: one line says what could not be saved
    Trouble lastTrouble_ = Trouble::None;
    std::string lastError_;
    std::string notice_;
};

}  // namespace

std::unique_ptr<PrefStore> OpenSqlitePrefs(const std::string& path) {
    return std::make_unique<SqlitePrefs>(path);
}

std::filesystem::path DefaultDataDir() {
    // Relative values are invalid in the XDG base directory rules and are ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "plinkoro";
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) {
        if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
    }
    if (home && home[0]) return std::filesystem::path(home) / ".local" / "share" / "plinkoro";
    return std::filesystem::current_path() / "plinkoro";
}

}  // namespace eng
