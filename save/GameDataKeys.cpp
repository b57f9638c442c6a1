/*
 * Ties the plainly encoded fields of GameDataManager to a store key, a kind, a default and a
 * moment of saving in one table, and moves values between fields and preference store through it.
 * A load hands each entry to ReadStored; a save takes one group of entries from Stored and hands
 * them to WriteStored or ResetStored, while WriteField looks up the entry of a single field. An
 * entry's position also selects its store handle, so the handles made in the constructor must
 * follow the table's order.
 */
#include <array>
#include <vector>

#include "engine/Engine.h"
#include "save/GameDataManager.h"
#include "save/StoredValue.h"

// The keys are what players' stores hold: never rename one.
const std::vector<StoredValue>& GameDataManager::StoredValues() {
    using K = StoredValue::Kind;
    using S = StoredValue::Saved;
    using G = GameDataManager;
    // Exactly one of the three member pointers is set, the one matching the kind. WriteField and
    // ResetStored rely on the other two being null. The default travels as a float, which holds
    // whole numbers exactly up to 16777216.
    auto i = [](std::string_view key, S saved, int def, int G::*field) {
        return StoredValue{key, K::Int, saved, static_cast<float>(def), field, nullptr, nullptr};
    };
    auto f = [](std::string_view key, S saved, float def, float G::*field) {
        return StoredValue{key, K::Float, saved, def, nullptr, field, nullptr};
    };
    auto b = [](std::string_view key, S saved, bool def, bool G::*field) {
        return StoredValue{key, K::Bool, saved, def ? 1.f : 0.f, nullptr, nullptr, field};
    };
    // Built on first use and never changed afterwards, so the addresses of its entries stay valid
    // for the lists in Stored and for the index taken in WriteStored.
    static const std::vector<StoredValue> table = {
        // progress and choices, written the moment they change
        b("NEWGAMER", S::Own, false, &G::m_NewGamer),
        i("GAMELEVEL", S::Own, 1, &G::m_GameLevel),
        i("C_HARDUNLOCK", S::Own, 0, &G::m_LevelUnlock),  // also read into m_HardUnlock
        b("COURSE", S::Own, false, &G::m_Course),
        i("LEVELCOURSE", S::Own, 0, &G::m_LevelCourse),
        i("FIRSTTOUCH", S::Own, 0, &G::m_isFirstTouch),
        b("REDUCEDMOTION", S::Own, false, &G::m_ReducedMotion),
        // scores, coins, settings and counters
        i("MAXSCORE", S::EverySave, 0, &G::m_MaxScore),
        i("SCORE", S::EverySave, 0, &G::m_Score),
        i("BOOLCONTINUEGAME", S::EverySave, 0, &G::m_ContineGame),
        i("MONEY", S::EverySave, 0, &G::m_Money),
        b("AUDIO", S::EverySave, true, &G::m_Audio),
        b("PHONESHAKE", S::EverySave, true, &G::m_PhoneShake),
        b("GRADE", S::EverySave, false, &G::m_Grade),
        i("GRADETIMERNEW", S::EverySave, 0, &G::m_GradeTimer),
        i("DAY", S::EverySave, 0, &G::m_Day),
        i("GAMEDAY", S::EverySave, 0, &G::m_GameDay),
        i("NORMALMAXGAMETIMES", S::EverySave, 0, &G::m_NormalMaxGameTimes),
        i("HARDMAXGAMETIMES", S::EverySave, 0, &G::m_HardMaxGameTimes),
        i("HARDSTARTTIMES", S::EverySave, 0, &G::m_HardStartTimes),
        i("WATCHCOINVIDEOTIMES", S::EverySave, 0, &G::m_WatchCoinVideoTimes),
        i("DAYTWOSEND", S::EverySave, 0, &G::m_VideoTime),
        i("GALOGINSTATE", S::EverySave, 0, &G::m_GALoginState),
        i("ONTINUEVIDEO", S::EverySave, 0, &G::m_ContinueVideo),
        i("BIGENDVIDEO", S::EverySave, 0, &G::m_BigEndVideo),
        i("RESUMEVIDEO", S::EverySave, 0, &G::m_ResumVideo),
        i("PAUSEVIDEO", S::EverySave, 0, &G::m_PauseVideo),
        i("OPENVIDEO", S::EverySave, 0, &G::m_OpenVideo),
        i("PROCESSOPEN", S::EverySave, 0, &G::m_ProcessOpen),
        i("C_PROCESSFIRSTSHOOT", S::EverySave, 0, &G::m_ProcessFirstShoot),
        i("C_PROCESS_2048", S::EverySave, 0, &G::m_process2048),
        i("C_PROCESS_4096", S::EverySave, 0, &G::m_process4096),
        i("C_PROCESS_8192", S::EverySave, 0, &G::m_process8192),
        b("PROCESS_COVER", S::EverySave, false, &G::m_process_cover),
        // the game in progress
        f("DOWNVALUE", S::WhileKept, 0, &G::m_DownValue),
        i("C_ISOPENACHIEVE", S::WhileKept, 0, &G::m_isOpenAchieve),
        i("GETMONEY", S::WhileKept, 0, &G::m_getMoney),
        i("LEVELCOURSESTEP", S::WhileKept, 0, &G::m_LevelCourseStep),
        i("COINTIME", S::WhileKept, 0, &G::m_CoinTime),
        f("C_ItemOldSpeed", S::WhileKept, 0, &G::m_ItemOldSpeed),
        f("C_ItemTimer", S::WhileKept, 0, &G::m_ItemTimer),
        f("GAMINGTIME", S::Special, 0, &G::m_GamingTime),
        i("BRICKCOUNT", S::Special, 0, &G::m_BrickCount),
    };
    return table;
}

const std::vector<const StoredValue*>& GameDataManager::Stored(StoredValue::Saved when) {
    // Every shot saves: the lists are made once, not at every save.
    using S = StoredValue::Saved;
    static const auto lists = [] {
        std::array<std::vector<const StoredValue*>, 4> out;
        // Each list keeps the table's order and points into the table instead of copying, because
        // WriteStored needs the entry's own address.
        for (const StoredValue& v : StoredValues()) out[static_cast<size_t>(v.saved)].push_back(&v);
        return out;
    }();
    static_assert(static_cast<size_t>(S::Special) == 3, "one list per kind of save");
    return lists[static_cast<size_t>(when)];
}

// Finds the entry by comparing member pointers; entries of another kind hold null here and cannot
// match. A field without an entry, such as m_HardUnlock, writes nothing.
void GameDataManager::WriteField(int GameDataManager::*field) {
    for (const StoredValue& v : StoredValues())
        if (v.i == field) return WriteStored(v);
}

void GameDataManager::WriteField(float GameDataManager::*field) {
    for (const StoredValue& v : StoredValues())
        if (v.f == field) return WriteStored(v);
}

void GameDataManager::WriteField(bool GameDataManager::*field) {
    for (const StoredValue& v : StoredValues())
        if (v.b == field) return WriteStored(v);
}

void GameDataManager::ReadStored(const StoredValue& v) {
    eng::PrefStore& p = eng::Current().prefs();
    switch (v.kind) {
        case StoredValue::Kind::Int:
            // The default comes back from float to int, so GAMELEVEL's 1.f is passed as 1.
            this->*v.i = p.GetInt(v.key, static_cast<int>(v.def));
            break;
        case StoredValue::Kind::Float:
            this->*v.f = p.GetFloat(v.key, v.def);
            break;
        case StoredValue::Kind::Bool:
            // Bools are kept as ints and only 1 reads as true: a stored 2 gives false, whatever
            // the default.
            this->*v.b = p.GetInt(v.key, v.def != 0 ? 1 : 0) == 1;
            break;
    }
}

void GameDataManager::WriteStored(const StoredValue& v) {
    eng::PrefStore& p = eng::Current().prefs();
    // The entry's distance from the table's start is its handle's index: the third entry uses
    // handle 2. So v must be a reference into StoredValues(); a copy would have an unrelated
    // address.
    eng::PrefStore::Handle& h = m_StoredHandles[static_cast<size_t>(&v - StoredValues().data())];
    switch (v.kind) {
        case StoredValue::Kind::Int:
            p.WriteInt(h, this->*v.i);
            break;
        case StoredValue::Kind::Float:
            p.WriteFloat(h, this->*v.f);
            break;
        case StoredValue::Kind::Bool:
            p.WriteInt(h, this->*v.b ? 1 : 0);
            break;
    }
}

// Sets zero, not v.def. For the entries a finished game resets the two agree, as the WhileKept
// defaults are all 0. Only the pointer that is set is followed, so no switch on the kind is
// needed.
void GameDataManager::ResetStored(const StoredValue& v) {
    if (v.i) this->*v.i = 0;
    if (v.f) this->*v.f = 0;
    if (v.b) this->*v.b = false;
    // The field must already be cleared here, since WriteStored takes the value from it.
    WriteStored(v);
}
