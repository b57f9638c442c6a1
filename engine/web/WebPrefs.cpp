/*
 * Keeps typed values in a sorted map and turns the map into one JSON text and back. Opening a
 * named store loads it once; after that reads and writes touch the map alone, and changes raise a
 * dirty flag. Commit is what clears the flag, after a write that succeeded or at once for a store
 * without a name. Each value is stored under a one-letter tag for its kind, so a whole-numbered
 * float comes back as a float.
 */
#include "engine/web/WebPrefs.h"

#include <cstdlib>
#include <ctime>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/web/WebCalls.h"

namespace eng {

namespace web {
namespace {

// Just the member that `kind` names carries the value; the others stay at zero or empty.
struct Value {
    enum class Kind { Int, Float, Text } kind = Kind::Int;
    int i = 0;
    float f = 0;
    std::string s;
};

class WebPrefs : public PrefStore {
public:
    explicit WebPrefs(std::string item) : item_(std::move(item)) {
        if (!item_.empty()) Load();
    }
    // Last chance to write pending changes; a refusal here can no longer be retried.
    ~WebPrefs() override { Commit(); }

    // A value of another kind counts as absent, with no conversion: after SetFloat on a key,
    // GetInt on it returns `def`.
    int GetInt(std::string_view key, int def) const override {
        const Value* v = Find(key);
        return v && v->kind == Value::Kind::Int ? v->i : def;
    }
    float GetFloat(std::string_view key, float def) const override {
        const Value* v = Find(key);
        return v && v->kind == Value::Kind::Float ? v->f : def;
    }
    std::string GetString(std::string_view key, std::string_view def) const override {
        const Value* v = Find(key);
        return v && v->kind == Value::Kind::Text ? v->s : std::string(def);
    }
    void SetInt(std::string_view key, int v) override {
        Value& x = values_[std::string(key)];
        // The whole value is replaced, so a key that held text becomes an integer and its old text
        // is dropped.
        x = Value{Value::Kind::Int, v, 0, {}};
        dirty_ = true;
    }
    void SetFloat(std::string_view key, float v) override {
        Value& x = values_[std::string(key)];
        x = Value{Value::Kind::Float, 0, v, {}};
        dirty_ = true;
    }
    void SetString(std::string_view key, std::string_view v) override {
        Value& x = values_[std::string(key)];
        x = Value{Value::Kind::Text, 0, 0, std::string(v)};
        dirty_ = true;
    }
    bool HasKey(std::string_view key) const override { return Find(key) != nullptr; }
    void DeleteKey(std::string_view key) override {
        auto it = values_.find(key);
        if (it == values_.end()) return;
        values_.erase(it);
        dirty_ = true;
    }
    void DeleteAll() override {
        if (values_.empty()) return;
        values_.clear();
        dirty_ = true;
    }
    // True means nothing is left to write. On failure dirty_ stays set, which is what makes the
    // next call try again.
    bool Commit() override {
        if (!dirty_) return true;
        if (item_.empty()) {
            dirty_ = false;
            return true;
        }
        nlohmann::json all = nlohmann::json::object();
        for (const auto& [key, v] : values_) {
            switch (v.kind) {
                case Value::Kind::Int:
                    // The inner braces make a one-member object: key "a" with 5 becomes
                    // {"a":{"i":5}}. Load relies on this shape and skips entries of another.
                    all[key] = {{"i", v.i}};
                    break;
                case Value::Kind::Float:
                    all[key] = {{"f", v.f}};
                    break;
                case Value::Kind::Text:
                    all[key] = {{"s", v.s}};
                    break;
            }
        }
        std::string text;
        try {
            // Strings may hold bytes that are not valid UTF-8. With `replace` they are written as
            // the replacement character; the default handler would throw, and one bad string would
            // block the whole save.
            text = all.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        } catch (const std::exception& e) {
            log::Error(std::string("prefs: cannot write the store: ") + e.what());
            return false;
        }
        if (!plk_store_write(item_.c_str(), text.c_str())) {
            // refused_ limits a run of failed commits to one warning, and lets the first success
            // after it be logged.
            if (!refused_)
                log::Warn(
                    "prefs: the browser refuses to keep the save (storage full or switched "
                    "off); the game goes on, and saving is tried again");
            refused_ = true;
            return false;
        }
        if (refused_) log::Info("prefs: the browser keeps the save again");
        refused_ = false;
        dirty_ = false;
        return true;
    }
    bool dirty() const override { return dirty_; }

private:
    const Value* Find(std::string_view key) const {
        // The map's std::less<> compares a string_view with the stored keys directly, so a lookup
        // builds no temporary string.
        auto it = values_.find(key);
        return it == values_.end() ? nullptr : &it->second;
    }
    void Load() {
        char* raw = plk_store_read(item_.c_str());
        if (!raw) return;
        std::string text(raw);
        // The buffer belongs to the caller and is released with free, once its text has been
        // copied.
        std::free(raw);
        // With exceptions off, broken text gives a discarded value, which is not an object and so
        // takes the branch below, as does valid JSON of another type, such as an array.
        nlohmann::json all = nlohmann::json::parse(text, nullptr, false);
        if (!all.is_object()) {
            // Kept beside, never thrown away: the player's data might still be read by hand.
            const std::string aside = item_ + ".corrupt-" + std::to_string(std::time(nullptr));
            log::Error("prefs: the stored save is unreadable; kept as " + aside +
                       ", starting with an empty store");
            plk_store_write(aside.c_str(), text.c_str());
            // dirty_ is still false, so the unreadable item stays in place until a later change is
            // committed.
            return;
        }
        for (const auto& item : all.items()) {
            const nlohmann::json& v = item.value();
            // One malformed entry is skipped without losing the rest.
            if (!v.is_object() || v.size() != 1) continue;
            Value x;
            if (auto i = v.find("i"); i != v.end() && i->is_number_integer()) {
                x.kind = Value::Kind::Int;
                x.i = i->get<int>();
            } else if (auto f = v.find("f"); f != v.end() && f->is_number()) {
                // Any JSON number is accepted under "f", so {"f":2} loads as 2.0, while "i"
                // demands an integer.
                x.kind = Value::Kind::Float;
                x.f = f->get<float>();
            } else if (auto s = v.find("s"); s != v.end() && s->is_string()) {
                x.kind = Value::Kind::Text;
                x.s = s->get<std::string>();
            } else {
                continue;
            }
            // Written straight to the map, not through the setters, so loading alone does not mark
            // the store as changed.
            values_[item.key()] = std::move(x);
        }
    }

    std::string item_;
    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;
    bool refused_ = false;
};

}  // namespace

std::unique_ptr<PrefStore> OpenWebPrefs(const std::string& item) {
    return std::make_unique<WebPrefs>(item);
}

}  // namespace web

}  // namespace eng
