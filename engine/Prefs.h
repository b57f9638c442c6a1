#pragma once
// The key-value preference store: ints, floats and texts, each read with a default.
// Writes are visible to reads at once and reach the disk together when the engine commits
// them at the end of the frame, in one transaction, so a frame is the unit of saving.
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
    virtual bool HasKey(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    // Writes everything set since the last commit, atomically. Returns false if the disk
    // write failed (the values stay pending and are tried again next commit).
    virtual bool Commit() = 0;
    virtual bool dirty() const = 0;
};

// SQLite-backed store. ":memory:" gives a real store that lives in memory only. A missing
// file (and its folders) is created. A file that is not a readable store is logged, kept
// beside it as "<name>.corrupt-<time>", and a new empty store starts at the path (in memory
// if even that fails), so the game always goes on and no player data is ever deleted.
// Destroying the store commits what is still pending.
std::unique_ptr<PrefStore> OpenSqlitePrefs(const std::string& path);

// The player's data folder: $XDG_DATA_HOME/plinkoro, else ~/.local/share/plinkoro.
std::filesystem::path DefaultDataDir();

}  // namespace eng
