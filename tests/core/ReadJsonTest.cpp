/*
 * Small JSON tables are written to a temporary resource folder, read back through ReadJson::GetT,
 * and compared with the rows and log lines they should give. The outcomes are told apart by two
 * things: whether the optional holds a table, and how many entries `warnings` has. SetUp opens the
 * engine on the folder first, so a test only has to call Write and then GetT. `warnings` keeps
 * growing within a test, which is why the loops clear it before each case.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/ReadJson.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "tests/support/HeadlessEngine.h"

namespace {

enum class Kind : int { None = 0, Position = 1, Mergenum = 2 };

struct Pair {
    int Value = 0;
    int Per = 0;
};
PLK_JSON_RECORD(Pair, Value, Per)

struct Row {
    // The defaults are mostly values that a failed conversion would not give by accident: -1, 60,
    // 0.5, true and "unset" differ from zero, false and empty text, so a member left alone can be
    // told from one set to zero.
    int Level = -1;
    float Time = 60;
    double Ratio = 0.5;
    bool Locked = true;
    std::string Picture = "unset";
    Kind type = Kind::None;
    std::vector<int> Seq;
    std::vector<std::string> Names;
    std::vector<Pair> Weights;
    int64_t Big = 0;
};
// The names listed here are also the JSON keys, so renaming a field changes which key fills it.
PLK_JSON_RECORD(Row, Level, Time, Ratio, Locked, Picture, type, Seq, Names, Weights, Big)

struct RowJson : DataJsonBase<Row> {};

struct Text {
    std::string Key, En, Zh;
};
PLK_JSON_RECORD(Text, Key, En, Zh)
using TextJson = DataJsonBase<Text>;

// As wide as the theme colour rows.
struct Wide {
    std::string c0, c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, c15, c16, c17, c18,
        c19, c20, c21, c22, c23, c24, c25, c26, c27, c28, c29, c30, c31, c32, c33, c34, c35, c36,
        c37, c38, c39, c40, c41, c42, c43, c44;
};
PLK_JSON_RECORD(Wide, c0, c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, c15, c16,
                c17, c18, c19, c20, c21, c22, c23, c24, c25, c26, c27, c28, c29, c30, c31, c32, c33,
                c34, c35, c36, c37, c38, c39, c40, c41, c42, c43, c44)

// Tables only from a folder of the test's own; what the reader logs is in `warnings`.
class ReadJsonTest : public ::testing::Test, protected test_support::HeadlessEngine {
protected:
    void SetUp() override {
        // The folder has to exist before Write runs, because std::ofstream creates files but not
        // directories.
        std::filesystem::create_directories(root_ / "Json");
        eng::EngineConfig cfg;
        cfg.resourceRoots = {root_.path()};
        Open(std::move(cfg));
    }
    void TearDown() override { Close(); }
    void Write(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the next GetT. Writing an existing name replaces the old table.
        std::ofstream(root_ / "Json" / (name + ".json"), std::ios::binary) << text;
    }

    const test_support::TempDir& root_ = Folder();
};

TEST_F(ReadJsonTest, AMissingTableIsNoneWithoutALogLine) {
    // A missing table and a broken one both give nullopt; the log line is what tells them apart.
    EXPECT_EQ(ReadJson::GetT<TextJson>("NoSuchTable"), std::nullopt);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ReadJsonTest, RecordsAreFilledByMemberNameInFileOrder) {
    Write("LocalizationData0", R"({"Data":[
        {"Key":"HOME","En":"Home","Zh":"主页"},
        {"Key":"PLAY","En":"Play\\nnow","Zh":"开始","Extra":42}
    ]})");
    auto t = ReadJson::GetT<TextJson>("LocalizationData0");
    ASSERT_TRUE(t);
    ASSERT_EQ(t->Data.size(), 2u);
    EXPECT_EQ(t->Data[0].Key, "HOME");
    EXPECT_EQ(t->Data[0].Zh, "主页");
    // The raw string holds two backslashes, which JSON reads as one, so the field contains a
    // backslash followed by n and not a line break. The unknown member "Extra" in the same row is
    // ignored without a log line.
    EXPECT_EQ(t->Data[1].En, "Play\\nnow");
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ReadJsonTest, OddMembersAreConvertedOrSkipped) {
    Write("Level", R"({"Data":[
        {"Level":"12","Time":"2.5","Ratio":3,"Locked":0,"Picture":2048,"type":2,
         "Seq":[1,"2",null,"x",3.0,true],"Names":["a",5,{}],
         "Weights":[{"Value":2,"Per":"10"},7,{"Per":1}],"Big":"9007199254740993"},
        {"Level":3.6,"Time":null,"Locked":"false","Picture":["no"],"Seq":"not a list"},
        {"Level":true,"Time":{},"Ratio":"abc","Locked":"maybe","type":"1"},
        {"Level":1e30},
        {},
        "not a row",
        {"Level":-5e30,"Seq":[2147483648]}
    ]})");
    // The first row logs five times (null, "x" and true in Seq, {} in Names, 7 in Weights), the
    // second twice (Picture, Seq), the third four times (Level, Time, Ratio, Locked) and the
    // string in place of a row once. Rounding and clamping log nothing.
    auto t = ReadJson::GetT<RowJson>("Level");
    ASSERT_TRUE(t);
    // Data has seven entries, but the string is dropped and later rows move up, so Data[5] is the
    // seventh entry of the file.
    ASSERT_EQ(t->Data.size(), 6u);

    const Row& a = t->Data[0];
    EXPECT_EQ(a.Level, 12);
    EXPECT_FLOAT_EQ(a.Time, 2.5f);
    EXPECT_DOUBLE_EQ(a.Ratio, 3);
    EXPECT_FALSE(a.Locked);
    EXPECT_EQ(a.Picture, "2048");
    EXPECT_EQ(a.type, Kind::Mergenum);
    // Elements that cannot be converted are left out rather than replaced by a default, so
    // positions in the list may shift: "2" and 3.0 become 2 and 3, while null, "x" and true
    // vanish.
    EXPECT_EQ(a.Seq, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(a.Names, (std::vector<std::string>{"a", "5"}));
    ASSERT_EQ(a.Weights.size(), 2u);
    EXPECT_EQ(a.Weights[0].Value, 2);
    EXPECT_EQ(a.Weights[0].Per, 10);
    // This is the third element of the file's list, moved up because 7 was dropped. It has no
    // "Value", so the default 0 stays.
    EXPECT_EQ(a.Weights[1].Value, 0);
    EXPECT_EQ(a.Weights[1].Per, 1);
    // This number is 2^53 + 1, which a double cannot hold, so the text must be read as an integer
    // to keep its last digit.
    EXPECT_EQ(a.Big, 9007199254740993);

    const Row& b = t->Data[1];
    EXPECT_EQ(b.Level, 4);  // rounded
    EXPECT_EQ(b.Time, 60);  // null keeps the default
    EXPECT_FALSE(b.Locked);
    EXPECT_EQ(b.Picture, "unset");
    EXPECT_TRUE(b.Seq.empty());

    const Row& c = t->Data[2];
    // A JSON true is not taken as the number 1, although the number 0 is accepted for a bool in
    // the first row.
    EXPECT_EQ(c.Level, -1);
    EXPECT_EQ(c.Time, 60);
    EXPECT_EQ(c.Ratio, 0.5);
    EXPECT_TRUE(c.Locked);
    EXPECT_EQ(c.type, Kind::Position);

    EXPECT_EQ(t->Data[3].Level, INT32_MAX);  // clamped
    EXPECT_EQ(t->Data[4].Level, -1);         // empty row: all defaults
    EXPECT_EQ(t->Data[5].Level, INT32_MIN);
    // 2147483648 is one more than an int holds; list elements are clamped just as single members
    // are.
    EXPECT_EQ(t->Data[5].Seq, (std::vector<int>{INT32_MAX}));

    // Each member or element of a wrong kind and the row that is not an object are reported
    // (12); missing and null members are not.
    EXPECT_EQ(warnings.size(), 12u);
}

TEST_F(ReadJsonTest, WideRecordsFillEveryField) {
    nlohmann::json row = nlohmann::json::object();
    // Each column gets its own value, so a field list that is shifted or cut short would show up
    // in c44.
    for (int i = 0; i < 45; ++i) row["c" + std::to_string(i)] = "#" + std::to_string(100000 + i);
    Write("Wide", nlohmann::json{{"Data", {row}}}.dump());
    auto t = ReadJson::GetT<DataJsonBase<Wide>>("Wide");
    ASSERT_TRUE(t);
    ASSERT_EQ(t->Data.size(), 1u);
    EXPECT_EQ(t->Data[0].c0, "#100000");
    EXPECT_EQ(t->Data[0].c44, "#100044");
}

TEST_F(ReadJsonTest, BadTextIsLoggedAndGivesNone) {
    for (const char* text :
         {"{\"Data\":[{\"Key\":\"A\"}", "", "not json", "{\"Data\":[]} trailing"}) {
        // The engine and its log stay open through the loop, so without this the counts of earlier
        // texts would add up.
        warnings.clear();
        Write("Broken", text);
        EXPECT_EQ(ReadJson::GetT<TextJson>("Broken"), std::nullopt) << text;
        EXPECT_EQ(warnings.size(), 1u) << text;
    }
}

// Nesting deeper than any table of ours is refused before it is parsed: copied, printed or
// destroyed, such a value would overflow the stack.
TEST_F(ReadJsonTest, DeepNestingIsRefusedWithoutACrash) {
    // The enclosing object adds one level, so the whole text is nested depth + 1 deep, plus
    // whatever `inner` adds.
    const auto nested = [](int depth, const std::string& inner) {
        return "{\"Data\":" + std::string(depth, '[') + inner + std::string(depth, ']') + "}";
    };
    struct Case {
        std::string text;
        bool read;
    };
    // The second case is one level over the limit. The third is exactly at it: the outer object,
    // kMaxJsonDepth - 2 arrays and the inner object. Brackets inside strings must not count, even
    // after an escaped quote, as the last two cases show.
    const std::vector<Case> cases = {
        {nested(1000000, ""), false},
        {nested(eng::kMaxJsonDepth, ""), false},
        {nested(eng::kMaxJsonDepth - 2, "{\"Key\":\"[[[[\\\"{{\"}"), true},
        {"{\"Data\":[{\"Key\":\"" + std::string(100000, '[') + "\"}]}", true},
    };
    for (const Case& c : cases) {
        warnings.clear();
        Write("Deep", c.text);
        auto t = ReadJson::GetT<TextJson>("Deep");
        EXPECT_EQ(t.has_value(), c.read) << c.text.substr(0, 80);
        // Text that is read may still log rows that are not objects, so the count is checked for
        // refused text alone.
        if (!c.read) {
            EXPECT_EQ(warnings.size(), 1u);
        }
    }
}

// Valid JSON without a "Data" array still gives a table, only an empty one with one log line;
// callers see nullopt for unreadable text instead. The key is case-sensitive, so "data" does not
// count.
TEST_F(ReadJsonTest, TablesOfTheWrongShapeAreEmpty) {
    for (const char* text : {"[]", "{\"data\":[]}", "{\"Data\":{}}", "42"}) {
        warnings.clear();
        Write("Shape", text);
        auto t = ReadJson::GetT<TextJson>("Shape");
        ASSERT_TRUE(t) << text;
        EXPECT_TRUE(t->Data.empty()) << text;
        EXPECT_EQ(warnings.size(), 1u) << text;
    }
}

TEST_F(ReadJsonTest, EveryCallReadsTheResourceAgain) {
    Write("ColorData", R"({"Data":[{"Key":"DAY"}]})");
    EXPECT_EQ(ReadJson::GetT<TextJson>("ColorData")->Data[0].Key, "DAY");
    // The file is replaced between two calls, so a result cached by name would still show one row
    // with DAY.
    Write("ColorData", R"({"Data":[{"Key":"NIGHT"},{"Key":"Crop"}]})");
    auto t = ReadJson::GetT<TextJson>("ColorData");
    ASSERT_EQ(t->Data.size(), 2u);
    EXPECT_EQ(t->Data[0].Key, "NIGHT");
}

TEST_F(ReadJsonTest, NamesCannotLeaveTheResourceFolders) {
    // The file really exists one folder above Json, so nullopt here means that the name was
    // refused and not that nothing was found.
    std::ofstream(root_ / "Secret.json") << R"({"Data":[{"Key":"x"}]})";
    EXPECT_EQ(ReadJson::GetT<TextJson>("../Secret"), std::nullopt);
}

TEST_F(ReadJsonTest, NlohmannGetUsesTheSameRules) {
    auto j = nlohmann::json::parse(R"({"Level":"7","Seq":[1,"x"]})");
    Row r = j.get<Row>();
    // Text is converted and "x" is dropped, exactly as when a row is read through GetT.
    EXPECT_EQ(r.Level, 7);
    EXPECT_EQ(r.Seq, std::vector<int>{1});
}

}  // namespace
