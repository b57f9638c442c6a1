// The saved state against a real store file: what a run reads back from what an earlier run
// (or an older version, or a damaged file) left behind, and what each save point writes.
#include <map>
#include <string>
#include <vector>

#include "SaveFixture.h"

namespace {

using Columns = std::map<int, std::vector<int>>;

// Builds the stored text of an all-zero count table: the loop runs from 1 to 12, so twelve ":0"
// follow the first "0". Thirteen is the number of doublings from 2 to 8192, the same keys that
// Counts fills.
std::string Zeros13() {
    std::string s = "0";
    for (int i = 1; i < 13; ++i) s += ":0";
    return s;
}

// Fills each power of two from 2 to 8192 with zero, then overwrites the given ones: Counts({{2,
// 5}}) is 2→5 and twelve zeros. Counts({}) is therefore a full table of zeros, not the empty map a
// case uses for "no counts loaded". A key that isn't one of the thirteen would add an entry and
// make the comparison fail.
std::map<int, int> Counts(std::initializer_list<std::pair<const int, int>> nonZero) {
    std::map<int, int> m;
    for (int v = 2; v <= 8192; v *= 2) m[v] = 0;
    for (auto& [k, n] : nonZero) m[k] = n;
    return m;
}

}  // namespace

using StoreTest = SaveFixture;

TEST_F(StoreTest, FreshInstallStartsFromTheDefaults) {
    EXPECT_EQ(data().Money(), 0);
    EXPECT_TRUE(data().Audio());
    EXPECT_TRUE(data().PhoneShake());
    EXPECT_EQ(data().GameLevel(), 1);
    EXPECT_EQ(data().LevelUnlock(), 0);
    EXPECT_FALSE(data().Course());
    EXPECT_EQ(data().BrickCount(), 0);
    EXPECT_EQ(data().UseSkinType(), SkinType::Crop);
    EXPECT_TRUE(data().ProcessOpen());
    EXPECT_TRUE(data().ProcessFirstShoot());
    EXPECT_FLOAT_EQ(data().DownSpeed(), 2.4f);
    EXPECT_FLOAT_EQ(data().HitValue(), 12.f);
    EXPECT_FLOAT_EQ(data().CombineValue(), 6.f);
    // The free skins of the list are unlocked from the start.
    EXPECT_TRUE(data().SkinState(SkinType::DAY));
    EXPECT_TRUE(data().SkinState(SkinType::Crop));
    EXPECT_FALSE(data().SkinState(SkinType::NIGHT));
    // The streamed text is evaluated only when the expectation fails, so front() isn't called on
    // an empty list.
    EXPECT_TRUE(warnings.empty()) << warnings.front();

    // The first launch's day and the day of this launch are written without a save.
    Reopen();
    // Days are stored as one number whose last two digits are the day of the month: 20261222
    // becomes 20261223 when a later test moves the clock on by a day.
    EXPECT_EQ(prefs().GetInt("GAMEDAY"), 20261222);
    EXPECT_EQ(prefs().GetInt("NewestVersionGameDay"), 20261222);
    // A full save would have written the money, so the missing key shows that neither loading nor
    // reopening saves everything.
    EXPECT_FALSE(prefs().HasKey("MONEY"));
}

struct SnapshotCase {
    const char* name;
    // A key left out here is never stored, which is a different input from a key stored with an
    // empty text.
    std::map<std::string, std::string> texts;  // stored column keys and "BRICKNUMDIC"
    // Stored as BRICKCOUNT. Zero or less makes the load ignore the columns and the counts,
    // whatever their texts hold.
    int brickCount;
    Columns columns;
    std::map<int, int> counts;  // empty: no counts loaded
};
// Failure messages name the case, not its bytes.
void PrintTo(const SnapshotCase& c, std::ostream* os) {
    *os << c.name;
}

class SnapshotLoad : public SaveFixture, public ::testing::WithParamInterface<SnapshotCase> {};

// Stores the case's texts as an earlier run would have left them, loads them in a new run and
// compares both tables whole, so an extra column fails as surely as a missing one.
TEST_P(SnapshotLoad, TablesAreReadBack) {
    const SnapshotCase& c = GetParam();
    StoreThenReopen([&](eng::PrefStore& p) {
        for (auto& [k, v] : c.texts) p.SetString(k, v);
        p.SetInt("BRICKCOUNT", c.brickCount);
        // A value outside the snapshot, to show that the tables' texts, even ignored ones, don't
        // disturb the rest of the load.
        p.SetInt("MONEY", 42);
    });
    EXPECT_EQ(data().BrickCount(), c.brickCount);
    EXPECT_EQ(data().BricksInfo(), c.columns);
    EXPECT_EQ(data().BrickNumDic(), c.counts);
    EXPECT_EQ(data().Money(), 42);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// A column's numbers keep their order: "64:8:2" gives {64, 8, 2}. An empty column text gives no
// entry at all, not an empty list. Counts go by position, the nth number belonging to 2 to the
// power n, so in "1:2:...:13" the first is for 2 and the last for 8192. With a positive brick
// count, missing counts become thirteen zeros; with a count of 0 or -4 both tables stay empty.
// 1073741824 is 2 to the power 30, the largest power of two a 32-bit int holds.
INSTANTIATE_TEST_SUITE_P(
    Texts, SnapshotLoad,
    ::testing::Values(
        SnapshotCase{"OneColumnAndEmptyTexts",
                     {{"0", "64:8:2"},
                      {"1", ""},
                      {"2", ""},
                      {"3", ""},
                      {"4", ""},
                      {"BRICKNUMDIC", "5:0:0:0:0:0:0:0:0:0:0:0:0"}},
                     3,
                     {{0, {64, 8, 2}}},
                     Counts({{2, 5}})},
        SnapshotCase{
            "DeletedKeysAndMarker",
            {{"1", "-1:4"}, {"4", "8192"}, {"BRICKNUMDIC", "1:2:3:4:5:6:7:8:9:10:11:12:13"}},
            3,
            {{1, {-1, 4}}, {4, {8192}}},
            {{2, 1},
             {4, 2},
             {8, 3},
             {16, 4},
             {32, 5},
             {64, 6},
             {128, 7},
             {256, 8},
             {512, 9},
             {1024, 10},
             {2048, 11},
             {4096, 12},
             {8192, 13}}},
        // A save in the half second before a clear-out holds a number beyond 8192.
        SnapshotCase{"EveryMergeResultComesBack",
                     {{"2", "16384:4"}, {"3", "1073741824"}},
                     3,
                     {{2, {16384, 4}}, {3, {1073741824}}},
                     Counts({})},
        SnapshotCase{"EmptyMergeCountsAreThirteenZeros", {{"2", "16"}}, 1, {{2, {16}}}, Counts({})},
        SnapshotCase{"CountZeroIgnoresColumnsAndCounts",
                     {{"0", "64:8:2"}, {"BRICKNUMDIC", "5:0:0:0:0:0:0:0:0:0:0:0:0"}},
                     0,
                     {},
                     {}},
        SnapshotCase{"NegativeCountIgnoresColumns", {{"0", "64"}}, -4, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct GarbageCase {
    const char* name;
    std::map<std::string, std::string> texts;
    // The expected columns apart from column 3, which the test stores intact and adds itself.
    Columns columns;
    std::map<int, int> counts;
    std::vector<std::pair<SkinType, bool>> skins;  // flags to check
    // The skin in use after loading, Crop wherever the stored choice can't be taken.
    SkinType inUse;
    // Whether loading must warn. Not every fallback does: empty parts of the unlock list and a
    // locked skin in use are passed over silently.
    bool logged;
};
// Failure messages name the case, not its bytes.
void PrintTo(const GarbageCase& c, std::ostream* os) {
    *os << c.name;
}

class GarbageLoad : public SaveFixture, public ::testing::WithParamInterface<GarbageCase> {};

// A damaged text costs only its bad part; every other value of the store comes back.
TEST_P(GarbageLoad, BadPartsAreSkippedAndTheRestSurvives) {
    const GarbageCase& c = GetParam();
    StoreThenReopen([&](eng::PrefStore& p) {
        // Must be above zero, or the columns and counts would be ignored and no damaged text would
        // be read.
        p.SetInt("BRICKCOUNT", 9);
        p.SetString("3", "32:16");
        p.SetInt("MONEY", 321);
        p.SetInt("MAXSCORE", 4567);
        p.SetInt("GAMELEVEL", 4);
        // Written after the good values, so a case may replace them, including column 3.
        for (auto& [k, v] : c.texts) p.SetString(k, v);
    });
    Columns expected = c.columns;
    // Column 3 is expected whole unless the case stored its own text for it.
    if (!c.texts.count("3")) expected[3] = {32, 16};
    EXPECT_EQ(data().BricksInfo(), expected);
    EXPECT_EQ(data().BrickNumDic(), c.counts);
    // Only the flags a case lists are checked; the other skins are left open.
    for (auto& [skin, on] : c.skins) EXPECT_EQ(data().SkinState(skin), on) << skin_type::Name(skin);
    EXPECT_EQ(data().UseSkinType(), c.inUse);
    EXPECT_EQ(data().Money(), 321);
    EXPECT_EQ(data().MaxScore(), 4567);
    EXPECT_EQ(data().GameLevel(), 4);
    // Checked both ways: damage that should be logged must warn, and input that is merely empty or
    // locked must not.
    EXPECT_EQ(!warnings.empty(), c.logged);
}

// A bad brick is dropped and the rest close up: "64:x:2" gives {64, 2}. A bad count keeps its
// place as zero: "5:abc:7:-3" gives 2→5, 4→0, 8→7, 16→0. Bricks must be whole powers of two that
// fit an int, so 3, 0, -2, 2147483648 and "2048.0" go while 16384 stays. The unlock list takes
// numbers and exact names: 5 opens Flat, but "crystal" in lower case opens nothing. The skin in
// use is taken by name only, and must be unlocked.
INSTANTIATE_TEST_SUITE_P(
    Texts, GarbageLoad,
    ::testing::Values(
        GarbageCase{"ColumnWithWords",
                    {{"0", "64:x:2"}},
                    {{0, {64, 2}}},
                    Counts({}),
                    {},
                    SkinType::Crop,
                    true},
        GarbageCase{"ColumnOfColonsAndNoise",
                    {{"0", ":::"}, {"1", " 4"}, {"2", "4.5:8"}},
                    {{2, {8}}},
                    Counts({}),
                    {},
                    SkinType::Crop,
                    true},
        GarbageCase{"ColumnWithNumbersNoBrickCarries",
                    {{"0", "3:0:16384:99999999999999:-2:2:2147483648:2048.0"}},
                    {{0, {16384, 2}}},
                    Counts({}),
                    {},
                    SkinType::Crop,
                    true},
        GarbageCase{"ColumnFarLongerThanABoard",
                    {{"0",
                      [] {
                          // Builds 100000 twos, of which the load keeps the first 64 and warns
                          // about the rest.
                          std::string t = "2";
                          for (int i = 1; i < 100000; ++i) t += ":2";
                          return t;
                      }()}},
                    {{0, std::vector<int>(64, 2)}},
                    Counts({}),
                    {},
                    SkinType::Crop,
                    true},
        GarbageCase{"MergeCountsWithWordsAndNegatives",
                    {{"BRICKNUMDIC", "5:abc:7:-3"}},
                    {},
                    Counts({{2, 5}, {8, 7}}),
                    {},
                    SkinType::Crop,
                    true},
        GarbageCase{"MergeCountsTooMany",
                    {{"BRICKNUMDIC", "1:1:1:1:1:1:1:1:1:1:1:1:1:9:9"}},
                    {},
                    {{2, 1},
                     {4, 1},
                     {8, 1},
                     {16, 1},
                     {32, 1},
                     {64, 1},
                     {128, 1},
                     {256, 1},
                     {512, 1},
                     {1024, 1},
                     {2048, 1},
                     {4096, 1},
                     {8192, 1}},
                    {},
                    SkinType::Crop,
                    true},
        GarbageCase{"UnlockWithEmptyParts",
                    {{"UNLOCKSKIN", ":1::3"}},
                    {},
                    Counts({}),
                    {{SkinType::DAY, true},
                     {SkinType::Crop, true},
                     {SkinType::NIGHT, false},
                     {SkinType::Flat, false}},
                    SkinType::Crop,
                    false},
        GarbageCase{"UnlockWithNamesAndNoise",
                    {{"UNLOCKSKIN", ":NIGHT:zz:5:99:crystal"}, {"USESKIN", "Flat"}},
                    {},
                    Counts({}),
                    {{SkinType::NIGHT, true}, {SkinType::Flat, true}, {SkinType::Crystal, false}},
                    SkinType::Flat,
                    true},
        GarbageCase{"UseLockedSkin",
                    {{"USESKIN", "Flat"}},
                    {},
                    Counts({}),
                    {{SkinType::Flat, false}},
                    SkinType::Crop,
                    false},
        GarbageCase{"UseSkinByNumber",
                    {{"USESKIN", "3"}, {"UNLOCKSKIN", ":2"}},
                    {},
                    Counts({}),
                    {{SkinType::NIGHT, true}},
                    SkinType::Crop,
                    true},
        GarbageCase{"UseSkinNoise",
                    {{"USESKIN", "\x01night\xff"}},
                    {},
                    Counts({}),
                    {},
                    SkinType::Crop,
                    true},
        GarbageCase{"UseUnlockedSkin",
                    {{"USESKIN", "NIGHT"}, {"UNLOCKSKIN", ":2"}},
                    {},
                    Counts({}),
                    {},
                    SkinType::NIGHT,
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

// Starts from a half-played game with non-zero values throughout, so each zero found afterwards
// was put there by the save.
TEST_F(StoreTest, FinishedGameWritesAndClearsTheSnapshot) {
    StoreThenReopen([](eng::PrefStore& p) {
        p.SetInt("MAXSCORE", 900);
        p.SetInt("SCORE", 700);
        p.SetInt("BRICKCOUNT", 3);
        for (const char* k : {"0", "1", "2", "3", "4"}) p.SetString(k, "2");
        p.SetString("BRICKNUMDIC", "5:0:0:0:0:0:0:0:0:0:0:0:0");
        p.SetFloat("DOWNVALUE", 120);
        p.SetFloat("DOWNSPEED", 3.6f);
        p.SetFloat("GAMINGTIME", 33);
        p.SetInt("GETMONEY", 4);
        p.SetInt("COINTIME", 1);
        p.SetInt("C_ISOPENACHIEVE", 2);
        p.SetInt("LEVELCOURSESTEP", 2);
        p.SetFloat("C_ItemOldSpeed", 2.4f);
        p.SetFloat("C_ItemTimer", 12);
        p.SetInt("MONEY", 50);
    });
    // Makes sure the snapshot was really loaded; otherwise the empty tables at the end would prove
    // nothing.
    ASSERT_EQ(data().BrickCount(), 3);
    data().SaveDataForGameOver(1200, 2);
    Reopen();

    eng::PrefStore& p = prefs();
    EXPECT_EQ(p.GetInt("MAXSCORE"), 1200);
    // The default of -1 tells a stored zero from a key that isn't there, which would also read as
    // zero with a default of 0.
    EXPECT_EQ(p.GetInt("SCORE", -1), 0);
    EXPECT_EQ(p.GetInt("BRICKCOUNT", -1), 0);
    // The column keys are deleted, while the counts below stay as a text of thirteen zeros.
    for (const char* k : {"0", "1", "2", "3", "4"}) EXPECT_FALSE(p.HasKey(k)) << k;
    EXPECT_EQ(p.GetString("BRICKNUMDIC"), Zeros13());
    EXPECT_FLOAT_EQ(p.GetFloat("DOWNVALUE", -1), 0);
    // The speed goes back to its starting value of 2.4, not to zero like the other values of the
    // run.
    EXPECT_FLOAT_EQ(p.GetFloat("DOWNSPEED"), 2.4f);
    EXPECT_FLOAT_EQ(p.GetFloat("GAMINGTIME", -1), 0);
    for (const char* k : {"GETMONEY", "COINTIME", "C_ISOPENACHIEVE", "LEVELCOURSESTEP"})
        EXPECT_EQ(p.GetInt(k, -1), 0) << k;
    EXPECT_FLOAT_EQ(p.GetFloat("C_ItemOldSpeed", -1), 0);
    EXPECT_FLOAT_EQ(p.GetFloat("C_ItemTimer", -1), 0);
    EXPECT_EQ(p.GetInt("MONEY"), 50);
    EXPECT_EQ(p.GetString("USESKIN"), "Crop");
    // The list was never stored in this test; the save writes out the free skins, each number with
    // a colon before it.
    EXPECT_EQ(p.GetString("UNLOCKSKIN"), ":1:3");
    EXPECT_EQ(data().BrickCount(), 0);
    EXPECT_TRUE(data().BricksInfo().empty());
}

// The best score only rises: a final score of 0 against a stored 900 leaves 900, where the test
// above replaces 900 with 1200.
TEST_F(StoreTest, AbandonedGameDoesNotRaiseTheBestScore) {
    StoreThenReopen([](eng::PrefStore& p) { p.SetInt("MAXSCORE", 900); });
    data().SaveDataForGameOver(0, 2);
    Reopen();
    EXPECT_EQ(prefs().GetInt("MAXSCORE"), 900);
}

TEST_F(StoreTest, SaveOnANewDayResetsTheDailyCountersFirst) {
    StoreThenReopen([](eng::PrefStore& p) {
        // The same day as the fixture's clock, so the first save finds no change of day.
        p.SetInt("DAY", 20261222);
        p.SetInt("GAMEDAY", 20261201);
        p.SetInt("NORMALMAXGAMETIMES", 3);
        p.SetInt("HARDMAXGAMETIMES", 2);
        p.SetInt("WATCHCOINVIDEOTIMES", 4);
        p.SetInt("C_PROCESS_2048", 2);
        p.SetInt("PROCESS_COVER", 1);
        p.SetInt("OPENVIDEO", 5);
        p.SetInt("MONEY", 10);
    });
    // Same day: the counters are kept, and loading marks the day's login.
    data().SaveDataForGameOver(0, 2);
    Reopen();
    EXPECT_EQ(prefs().GetInt("NORMALMAXGAMETIMES"), 4);  // this game ended without a continue
    EXPECT_EQ(prefs().GetInt("WATCHCOINVIDEOTIMES"), 4);
    EXPECT_EQ(prefs().GetInt("GALOGINSTATE"), 1);

    // The day changes while the run loaded on the 22nd is still open, so it is the save, not the
    // loading, that has to notice it.
    today.day = 23;
    platform_->now = today;
    data().SaveDataForGameOver(0, 2);
    Reopen();
    // All are stored as zero, the count of finished games too: it was 4, and this save leaves
    // neither 5 nor 1. The login mark is also zero in the store, since it gets there only with a
    // save.
    for (const char* k : {"NORMALMAXGAMETIMES", "HARDMAXGAMETIMES", "WATCHCOINVIDEOTIMES",
                          "C_PROCESS_2048", "PROCESS_COVER", "OPENVIDEO", "GALOGINSTATE"})
        EXPECT_EQ(prefs().GetInt(k, -1), 0) << k;
    EXPECT_EQ(prefs().GetInt("DAY"), 20261223);
    // The first launch's day is no daily value and must outlive the reset, as must the coins.
    EXPECT_EQ(prefs().GetInt("GAMEDAY"), 20261201);
    EXPECT_EQ(prefs().GetInt("MONEY"), 10);
}

// Each of these calls must reach the store by itself, since the test never saves before reopening.
// The coins are the counterexample: 99 are added and 0 come back.
TEST_F(StoreTest, FirstTimeFlagsAndChoicesAreWrittenWithoutASave) {
    data().CompleteCourse();
    data().GAOpen();
    data().GAFirstShoot();
    data().GAFirstTouch();
    data().NewGamer(true);
    data().SelectLevel(3);
    // Takes no level of its own; 3 is read back, the level selected just before, so the order of
    // the two calls matters.
    data().SetLevelCourse();
    data().GameModeInit(GameMode::Level);
    data().AddMoney(99);  // stored only by a save
    Reopen();
    EXPECT_TRUE(data().Course());
    EXPECT_FALSE(data().ProcessOpen());
    EXPECT_FALSE(data().ProcessFirstShoot());
    EXPECT_EQ(data().m_isFirstTouch, 1);
    EXPECT_TRUE(data().NewGamer());
    EXPECT_EQ(data().GameLevel(), 3);
    EXPECT_EQ(data().LevelCourse(), 3);
    EXPECT_EQ(data().GameMode(), GameMode::Level);
    EXPECT_EQ(data().Money(), 0);
}

TEST_F(StoreTest, SettingsCoinsAndSkinsReachTheStoreAtTheNextSave) {
    data().AudioState(false);
    data().PhoneShakeState(false);
    data().AddMoney(150);
    data().GradeIt();
    // The coins must be added first: 150 less the price of 100 leaves the 50 checked below.
    // Unlocking comes before use, because a locked skin isn't accepted as the one in use at
    // loading.
    ASSERT_TRUE(data().UnlockSkin(SkinType::NIGHT, 100));
    ASSERT_TRUE(data().UseSkin(SkinType::NIGHT));
    data().SaveDataForGameOver(0, 2);
    Reopen();
    EXPECT_FALSE(data().Audio());
    EXPECT_FALSE(data().PhoneShake());
    EXPECT_EQ(data().Money(), 50);
    EXPECT_TRUE(data().Grade());
    EXPECT_EQ(data().UseSkinType(), SkinType::NIGHT);
    // NIGHT is number 2 and lands between the free skins, so the list is written in number order,
    // not in order of unlocking. The skin in use is stored by name instead.
    EXPECT_EQ(prefs().GetString("UNLOCKSKIN"), ":1:2:3");
    EXPECT_EQ(prefs().GetString("USESKIN"), "NIGHT");
}
