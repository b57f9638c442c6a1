#pragma once
// What makes a row of the level table well-formed. Shared by the levelcheck tool and the
// test on the shipped table, so both hold the table to the same rules.
//
// The game's own loader is lenient (a bad entry is skipped or read as its default, and the
// game goes on); this is the strict check a table must pass before it ships.
#include <array>
#include <charconv>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Parse.h"
#include "nlohmann/json.hpp"

namespace levelcheck {

inline constexpr std::array<int, 13> kNumbers = {2,   4,   8,    16,   32,   64,  128,
                                                 256, 512, 1024, 2048, 4096, 8192};

inline bool IsNumber(int n) {
    for (int v : kNumbers)
        if (v == n) return true;
    return false;
}

// A level row, as the table gives it.
struct Level {
    int level = 0;
    int speed = 0;
    std::array<int, 13> weights{};
    std::string picture;
    double time = 0;
    int type = 0;
    std::string detail;
    int reward = 0;

    std::array<std::vector<int>, 5> columns;   // starting board, index 0 first
    std::vector<std::pair<int, int>> mission;  // as GameLevelManger reads it
};

inline std::vector<std::string> SplitCommas(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t comma = s.find(',', start);
        out.push_back(
            s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

inline bool ToInt(std::string_view s, int& v) {
    return eng::ParseNumber(s, v);
}

// Reads one row; every problem found is appended to `errors` ("level 12: ...").
inline bool ReadLevel(const nlohmann::json& row, size_t position, Level& out,
                      std::vector<std::string>& errors) {
    const size_t before = errors.size();
    std::string where = "row " + std::to_string(position + 1);
    auto fail = [&](const std::string& why) { errors.push_back(where + ": " + why); };
    if (!row.is_object()) {
        fail("not an object");
        return false;
    }
    auto integer = [&](const char* key, int& v) {
        auto it = row.find(key);
        if (it == row.end() || !it->is_number_integer()) {
            fail(std::string("\"") + key + "\" must be an integer");
            return false;
        }
        v = it->get<int>();
        return true;
    };
    auto text = [&](const char* key, std::string& v) {
        auto it = row.find(key);
        if (it == row.end() || !it->is_string()) {
            fail(std::string("\"") + key + "\" must be a string");
            return false;
        }
        v = it->get<std::string>();
        return true;
    };
    if (integer("Level", out.level)) where = "level " + std::to_string(out.level);
    if (integer("Speedlevel", out.speed) && (out.speed < 1 || out.speed > 4))
        fail("Speedlevel must be 1 to 4");
    long long weightSum = 0;
    for (size_t i = 0; i < kNumbers.size(); ++i) {
        const std::string key = "N" + std::to_string(kNumbers[i]);
        if (integer(key.c_str(), out.weights[i])) {
            if (out.weights[i] < 0) fail(key + " must not be negative");
            weightSum += out.weights[i];
        }
    }
    if (weightSum <= 0) fail("the draw weights sum to 0: every brick would be a 0");
    if (auto it = row.find("Time"); it == row.end() || !it->is_number()) {
        fail("\"Time\" must be a number");
    } else {
        out.time = it->get<double>();
        if (!(out.time > 0)) fail("Time must be above 0");
    }
    if (integer("type", out.type) && (out.type < 1 || out.type > 3))
        fail("type must be 1 (Position), 2 (Mergenum) or 3 (Existnum)");
    if (integer("Reward", out.reward) && out.reward < 0) fail("Reward must not be negative");

    if (text("Picture", out.picture)) {
        if (out.picture.empty()) fail("Picture is empty");
        const auto entries = SplitCommas(out.picture);
        for (size_t i = 0; i < entries.size() && !out.picture.empty(); ++i) {
            if (entries[i].empty()) continue;
            int n = 0;
            if (!ToInt(entries[i], n) || !IsNumber(n)) {
                fail("Picture entry " + std::to_string(i) + " '" + entries[i] +
                     "' is not a power of two from 2 to 8192");
                continue;
            }
            out.columns[i % 5].push_back(n);
        }
    }
    if (text("detail", out.detail)) {
        if (out.detail.empty()) fail("detail is empty");
        const auto entries = SplitCommas(out.detail);
        if (out.type == 1 && !out.detail.empty()) {
            int targets = 0;
            for (size_t k = 0; k < entries.size(); ++k) {
                int n = 0;
                if (entries[k].empty()) {
                    out.mission.push_back({static_cast<int>(k), 0});
                } else if (!ToInt(entries[k], n) || (n != 0 && !IsNumber(n))) {
                    fail("detail entry " + std::to_string(k) + " '" + entries[k] +
                         "' is not a power of two from 2 to 8192");
                } else {
                    out.mission.push_back({static_cast<int>(k), n});
                    targets += n != 0;
                }
            }
            if (targets == 0) fail("the position mission names no cell");
        } else if ((out.type == 2 || out.type == 3) && !out.detail.empty()) {
            if (entries.size() % 2 != 0) fail("detail must hold number, count pairs");
            std::set<int> seen;
            for (size_t k = 0; k + 1 < entries.size(); k += 2) {
                int n = 0, count = 0;
                if (!ToInt(entries[k], n) || !IsNumber(n)) {
                    fail("detail number '" + entries[k] + "' is not a power of two from 2 to 8192");
                    continue;
                }
                if (!ToInt(entries[k + 1], count) || count < 1) {
                    fail("detail count '" + entries[k + 1] + "' must be 1 or more");
                    continue;
                }
                if (!seen.insert(n).second) fail("detail names " + entries[k] + " twice");
                out.mission.push_back({n, count});
            }
        }
    }
    return errors.size() == before;
}

// A starting board must be at rest: no equal bricks side by side or one above the other,
// or it would merge by itself at the first shot.
inline bool Settled(const std::array<std::vector<int>, 5>& cols) {
    for (int c = 0; c < 5; ++c) {
        for (size_t i = 0; i < cols[c].size(); ++i) {
            if (i + 1 < cols[c].size() && cols[c][i] == cols[c][i + 1]) return false;
            if (c < 4 && i < cols[c + 1].size() && cols[c + 1][i] == cols[c][i]) return false;
        }
    }
    return true;
}

// Whether the starting board alone already meets the mission (the level would be won by
// the first settled shot without any merge of the player's).
inline bool MetAtStart(const Level& l) {
    if (l.type == 1) {
        for (const auto& [slot, n] : l.mission) {
            if (n == 0) continue;
            const auto& col = l.columns[slot % 5];
            const size_t idx = static_cast<size_t>(slot / 5);
            if (col.size() <= idx || col[idx] != n) return false;
        }
        return true;
    }
    if (l.type == 3) {
        for (const auto& [n, count] : l.mission) {
            int have = 0;
            for (const auto& col : l.columns)
                for (int v : col) have += v == n;
            if (have < count) return false;
        }
        return true;
    }
    return false;  // merges of this game: none yet
}

struct TableCheck {
    std::vector<Level> levels;  // in table order
    std::vector<std::string> errors;
};

// The whole table: every row well-formed, levels numbered 1..expected without gaps or
// repeats, boards at rest, missions not met before play.
inline TableCheck CheckTable(const std::string& text, int expectedLevels) {
    TableCheck out;
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        out.errors.push_back("the table is not valid JSON");
        return out;
    }
    if (!doc.is_object() || !doc.contains("Data") || !doc["Data"].is_array()) {
        out.errors.push_back("the table must be an object with a \"Data\" array");
        return out;
    }
    const auto& rows = doc["Data"];
    std::map<int, int> seen;
    for (size_t i = 0; i < rows.size(); ++i) {
        Level l;
        const bool ok = ReadLevel(rows[i], i, l, out.errors);
        if (l.level != 0 && ++seen[l.level] == 2)
            out.errors.push_back("level " + std::to_string(l.level) + " appears twice");
        if (ok) {
            const std::string where = "level " + std::to_string(l.level) + ": ";
            if (!Settled(l.columns))
                out.errors.push_back(where + "the starting board has equal neighbours");
            if (MetAtStart(l))
                out.errors.push_back(where + "the starting board already meets the mission");
        }
        out.levels.push_back(std::move(l));
    }
    for (int n = 1; n <= expectedLevels; ++n)
        if (!seen.count(n)) out.errors.push_back("level " + std::to_string(n) + " is missing");
    for (const auto& [n, count] : seen)
        if (n < 1 || n > expectedLevels)
            out.errors.push_back("level " + std::to_string(n) + " is outside 1.." +
                                 std::to_string(expectedLevels));
    return out;
}

}  // namespace levelcheck
