// The web page's preference store, natively, over an in-memory copy of the browser's storage
// (the functions engine/web/library.js gives the page): a commit is one write of the whole
// store, a refused write keeps the values and is tried again, and nothing stored is lost.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "engine/Log.h"
#include "engine/web/WebCalls.h"
#include "engine/web/WebPrefs.h"

namespace {

// State shared by the storage functions below and the tests. Only accepted writes are counted: a
// refused one returns before the counter moves, and a removal leaves the counter alone.
struct FakeStorage {
    std::map<std::string, std::string> items;
    int writes = 0;
    bool refuse = false;
};
FakeStorage g_storage;

}  // namespace

extern "C" {
// Gives back a malloc'd copy with its terminator, so the text stays valid when the map changes
// later. A missing item gives null, which differs from an item holding empty text.
char* plk_store_read(const char* key) {
    auto it = g_storage.items.find(key);
    if (it == g_storage.items.end()) return nullptr;
    char* p = static_cast<char*>(std::malloc(it->second.size() + 1));
    std::memcpy(p, it->second.c_str(), it->second.size() + 1);
    return p;
}
// Returns 1 when stored and 0 when refused; a refusal leaves the old item as it was.
int plk_store_write(const char* key, const char* value) {
    if (g_storage.refuse) return 0;
    ++g_storage.writes;
    g_storage.items[key] = value;
    return 1;
}
void plk_store_remove(const char* key) {
    g_storage.items.erase(key);
}
}

namespace {

class WebPrefsTest : public ::testing::Test {
protected:
    // The storage is a global that outlives each test, so without this reset a saved item or a set
    // refuse flag would leak into the next one.
    void SetUp() override { g_storage = {}; }
};

TEST_F(WebPrefsTest, AFramesWritesLandInOneWriteAndComeBack) {
    {
        // The inner scope destroys this store before the second one opens, so the values read back
        // can come only from g_storage.
        auto store = eng::web::OpenWebPrefs("save");
        store->SetInt("BEST", 9036);
        store->SetFloat("SPEED", 0.1f);
        store->SetString("0", "64:8:4");
        // Multi-byte UTF-8 and quotation marks, which the saved text has to carry through
        // unchanged.
        store->SetString("NAME", "\xe4\xb8\xad\xe6\x96\x87 \"quoted\"");
        EXPECT_TRUE(store->dirty());
        EXPECT_EQ(g_storage.writes, 0);  // nothing before the frame's end
        EXPECT_TRUE(store->Commit());
        EXPECT_EQ(g_storage.writes, 1);
        EXPECT_FALSE(store->dirty());
        EXPECT_TRUE(store->Commit());  // nothing new: nothing written
        EXPECT_EQ(g_storage.writes, 1);
    }
    auto again = eng::web::OpenWebPrefs("save");
    EXPECT_EQ(again->GetInt("BEST"), 9036);
    // An exact comparison: the float must come back as the same value, not merely a close one.
    EXPECT_EQ(again->GetFloat("SPEED"), 0.1f);
    EXPECT_EQ(again->GetString("0"), "64:8:4");
    EXPECT_EQ(again->GetString("NAME"), "\xe4\xb8\xad\xe6\x96\x87 \"quoted\"");
    // A key stored with another kind reads as the default.
    EXPECT_EQ(again->GetInt("0", -1), -1);
    EXPECT_EQ(again->GetString("BEST", "none"), "none");
    EXPECT_FALSE(again->HasKey("MISSING"));
}

TEST_F(WebPrefsTest, DeletionsAreSavedToo) {
    {
        auto store = eng::web::OpenWebPrefs("save");
        store->SetInt("A", 1);
        store->SetInt("B", 2);
        store->Commit();
        // Both keys are already in storage by now, so the deletion has to reach it through a
        // second commit.
        store->DeleteKey("A");
        store->Commit();
    }
    auto again = eng::web::OpenWebPrefs("save");
    EXPECT_FALSE(again->HasKey("A"));
    EXPECT_EQ(again->GetInt("B"), 2);
    again->DeleteAll();
    again->Commit();
    EXPECT_FALSE(eng::web::OpenWebPrefs("save")->HasKey("B"));
}

TEST_F(WebPrefsTest, ARefusedWriteIsReportedOnceAndTriedAgain) {
    std::vector<std::string> warnings;
    // The sink holds a reference to the local vector, so it is replaced at the end of the test,
    // before later log lines could reach a dead object.
    eng::log::SetSink([&](eng::log::Level level, std::string_view line) {
        if (level == eng::log::Level::Warning) warnings.emplace_back(line);
    });
    auto store = eng::web::OpenWebPrefs("save");
    g_storage.refuse = true;
    store->SetInt("BEST", 5);
    EXPECT_FALSE(store->Commit());
    // A new value between the two refusals: the warning count must stay at one, and the later
    // value, 6, is the one finally saved.
    store->SetInt("BEST", 6);
    EXPECT_FALSE(store->Commit());
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(store->dirty());
    EXPECT_EQ(store->GetInt("BEST"), 6);  // the game plays on from memory
    g_storage.refuse = false;
    EXPECT_TRUE(store->Commit());
    EXPECT_EQ(eng::web::OpenWebPrefs("save")->GetInt("BEST"), 6);
    eng::log::SetSink({});
}

TEST_F(WebPrefsTest, AnUnreadableSaveIsKeptAsideNotLost) {
    g_storage.items["save"] = "{not json";
    auto store = eng::web::OpenWebPrefs("save");
    EXPECT_FALSE(store->HasKey("BEST"));
    bool keptAside = false;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // whatever follows the prefix is left open.
    for (const auto& [key, value] : g_storage.items)
        if (key.rfind("save.corrupt-", 0) == 0 && value == "{not json") keptAside = true;
    EXPECT_TRUE(keptAside);
    store->SetInt("BEST", 1);
    EXPECT_TRUE(store->Commit());
    EXPECT_EQ(eng::web::OpenWebPrefs("save")->GetInt("BEST"), 1);
}

TEST_F(WebPrefsTest, WithoutAnItemNothingIsWritten) {
    auto store = eng::web::OpenWebPrefs("");
    store->SetInt("BEST", 1);
    // The commit reports success although the write count stays at 0, and the value remains
    // readable from memory.
    EXPECT_TRUE(store->Commit());
    EXPECT_EQ(store->GetInt("BEST"), 1);
    EXPECT_EQ(g_storage.writes, 0);
}

}  // namespace
