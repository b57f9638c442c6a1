#pragma once
// The key-value preference store: ints, floats and texts, each read with a default.
// Writes are visible to reads at once and reach the disk together when the engine commits
// them at the end of the frame, in one transaction, so a frame is the unit of saving.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

class PrefStore {
public:
    virtual ~PrefStore() = default;
    // A key stored with another kind reads as the default.
    virtual int GetInt(std::string_view key, int def = 0) const = 0;
    virtual float GetFloat(std::string_view key, float def = 0) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view def = "") const = 0;
    virtual void SetInt(std::string_view key, int v) = 0;
    virtual void SetFloat(std::string_view key, float v) = 0;
    virtual void SetString(std::string_view key, std::string_view v) = 0;

    // A key whose place in the store is remembered, for a caller that writes the same keys
    // over and over (a game saves at every shot): the Write calls below find it again without
    // a lookup while the store has lost no key since, and otherwise as Set does. They store
    // exactly what the Set calls store. The text `key` views must outlive the handle.
    struct Handle {
        explicit Handle(std::string_view k = {}) : key(k) {}
        std::string_view key;
        const PrefStore* store = nullptr;
        uint64_t epoch = 0;
        void* entry = nullptr;
    };
    virtual void WriteInt(Handle& h, int v) { SetInt(h.key, v); }
    virtual void WriteFloat(Handle& h, float v) { SetFloat(h.key, v); }
    virtual void WriteString(Handle& h, std::string_view v) { SetString(h.key, v); }
    virtual bool HasKey(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    // Writes everything set since the last commit, atomically. Returns false if the disk
    // write failed (the values stay pending and are tried again next commit).
    virtual bool Commit() = 0;
    virtual bool dirty() const = 0;
    // Whether values reach a file at all (false for ":memory:" and for a store that plays
    // without saving because its file could not be used).
    virtual bool persistent() const { return false; }
    // What the player should be told about the store, once: why it does not save, or what
    // was done with a file it could not read. Empty when all is well.
    virtual std::string notice() const { return {}; }
};

// SQLite-backed store. ":memory:" gives a real store that lives in memory only. A missing
// file (and its folders) is created. Only a file that SQLite cannot read as a database, or
// that fails its quick check, is moved aside (as "<name>.corrupt-<time>", with its journal)
// and replaced by a new empty store. A file that cannot be opened or written (no permission,
// a full disk, another copy of the game holding it) and a database that is not a store of
// ours are left exactly as they are: the game plays from memory without saving, with the
// values it could read, and says why in notice(). Destroying the store commits what is
// still pending.
std::unique_ptr<PrefStore> OpenSqlitePrefs(const std::string& path);

// The player's data folder: $XDG_DATA_HOME/plinkoro, else ~/.local/share/plinkoro.
std::filesystem::path DefaultDataDir();

}  // namespace eng
