#include "engine/Prefs.h"

#include <sqlite3.h>

#include <bit>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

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

// Moves a file that could not be read out of the way, so the player's data is kept for
// recovery and the game can start a new store at the same path.
bool MoveAside(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return true;
    const std::string base = file.string() + ".corrupt-" + Timestamp();
    std::string target = base;
    for (int n = 1; std::filesystem::exists(target, ec); ++n)
        target = base + "-" + std::to_string(n);
    std::filesystem::rename(file, target, ec);
    if (ec) {
        log::Error("prefs: could not move " + file.string() + " aside: " + ec.message());
        return false;
    }
    log::Error("prefs: kept the unreadable file as " + target);
    // A journal left beside a bad file belongs to it; a new store must not replay it.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::filesystem::path side = file.string() + suffix;
        if (std::filesystem::exists(side, ec)) std::filesystem::rename(side, target + suffix, ec);
    }
    return true;
}

class SqlitePrefs final : public PrefStore {
public:
    explicit SqlitePrefs(const std::string& path) { Open(path); }

    ~SqlitePrefs() override {
        // An orderly shutdown keeps what was set after the last frame's commit.
        if (dirty()) Commit();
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

    bool HasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }

    void DeleteKey(std::string_view key) override {
        auto it = values_.find(key);
        if (it == values_.end()) return;
        values_.erase(it);
        MarkPending(key);
    }

    void DeleteAll() override {
        values_.clear();
        pending_.clear();
        clearAll_ = true;
    }

    bool Commit() override {
        if (!dirty()) return true;
        if (!db_) return false;
        if (!Write()) return false;
        pending_.clear();
        clearAll_ = false;
        return true;
    }

    bool dirty() const override { return clearAll_ || !pending_.empty(); }

private:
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
            OpenAt(path, false);
            return;
        }
        std::filesystem::path file(path);
        std::error_code ec;
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
        if (ec)
            log::Error("prefs: cannot create folder " + file.parent_path().string() + ": " +
                       ec.message());
        if (OpenAt(path, true)) return;
        // The file exists but is not a store we can read: keep it, start over beside it.
        if (std::filesystem::exists(file, ec) && !std::filesystem::is_directory(file, ec) &&
            MoveAside(file) && OpenAt(path, true))
            return;
        log::Error("prefs: using a store in memory; nothing will be saved");
        OpenAt(":memory:", false);
    }

    bool OpenAt(const std::string& path, bool onDisk) {
        Close();
        values_.clear();
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) return Fail(path, rc);
        sqlite3_extended_result_codes(db_, 1);
        // A second game process holding the file briefly should not fail a frame's save.
        sqlite3_busy_timeout(db_, 200);
        // Read (and so check) the file before changing anything in it: a file that is not
        // ours must be kept aside exactly as it was.
        rc = Exec(db_, kSchema);
        if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_READONLY) return Fail(path, rc);
        if (!Load(path)) return false;
        if (onDisk) {
            // WAL: a commit is one append to the log, complete when COMMIT returns, so a killed
            // process never loses it and never leaves half of it. NORMAL syncs at checkpoints
            // only; after a power cut the last commits may roll back but the file stays whole.
            // If the pragma fails (a read-only file) the rollback journal stays, also atomic.
            if (Exec(db_, "PRAGMA journal_mode=WAL") != SQLITE_OK)
                log::Warn("prefs: no write-ahead log for " + path);
            Exec(db_, "PRAGMA synchronous=NORMAL");
        }
        if (onDisk)
            log::Info("prefs: opened " + path + " (" + std::to_string(values_.size()) + " keys)");
        return true;
    }

    bool Load(const std::string& path) {
        Stmt q(db_, "SELECT key, kind, ival, fval, sval FROM prefs");
        if (!q.ok()) return Fail(path, q.prepareResult());
        int rc;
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
                case kFloat:
                    v.fval = static_cast<float>(sqlite3_column_double(s, 3));
                    break;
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
            return Fail(path, rc);
        }
        return true;
    }

    bool Fail(const std::string& path, int rc) {
        log::Error("prefs: cannot read " + path + ": " + SqliteMessage(db_, rc));
        Close();
        return false;
    }

    void Close() {
        put_.reset();
        del_.reset();
        if (db_) sqlite3_close_v2(db_);
        db_ = nullptr;
    }

    // One transaction for everything pending; on any failure it is rolled back whole.
    bool Write() {
        int rc = Exec(db_, "BEGIN IMMEDIATE");
        if (rc != SQLITE_OK) return CommitFailed(rc);
        if (clearAll_) {
            rc = Exec(db_, "DELETE FROM prefs");
            if (rc != SQLITE_OK) return Rollback(rc);
        }
        Stmt put(db_,
                 "INSERT OR REPLACE INTO prefs (key, kind, ival, fval, sval) VALUES (?1, ?2, ?3, "
                 "?4, ?5)");
        Stmt del(db_, "DELETE FROM prefs WHERE key = ?1");
        if (!put.ok()) return Rollback(put.prepareResult());
        if (!del.ok()) return Rollback(del.prepareResult());
        for (const std::string& key : pending_) {
            auto it = values_.find(key);
            sqlite3_stmt* s = it != values_.end() ? put.get() : del.get();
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
        rc = Exec(db_, "COMMIT");
        if (rc != SQLITE_OK) return Rollback(rc);
        return true;
    }

    bool Rollback(int rc) {
        const std::string why = SqliteMessage(db_, rc);
        if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
        log::Error("prefs: save failed, kept for the next frame: " + why);
        return false;
    }
    bool CommitFailed(int rc) {
        log::Error("prefs: save failed, kept for the next frame: " + SqliteMessage(db_, rc));
        return false;
    }

    sqlite3* db_ = nullptr;
    std::unique_ptr<Stmt> put_, del_;
    ValueMap values_;
    KeySet pending_;
    bool clearAll_ = false;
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
