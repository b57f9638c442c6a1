// The engine's JSON reader takes and refuses exactly what the JSON library's own reader
// does, and gives the same values (numbers of the same kind), on every shipped file and on
// a table of texts at the edges of the grammar.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "tests/support/SameJson.h"

namespace {

void ExpectAsLibrary(const std::string& text, bool comments) {
    const nlohmann::json ours = eng::ParseJson(text, comments);
    const nlohmann::json theirs = nlohmann::json::parse(text, nullptr, false, comments);
    ASSERT_EQ(ours.is_discarded(), theirs.is_discarded())
        << (comments ? "with comments: " : "") << text;
    if (!ours.is_discarded()) {
        EXPECT_TRUE(test_support::SameJson(ours, theirs))
            << text << "\nours:   " << ours.dump() << "\ntheirs: " << theirs.dump();
    }
}

TEST(Json, ReadsEveryShippedFileAsTheLibraryDoes) {
    namespace fs = std::filesystem;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(PLINKORO_SOURCE_DIR "/data")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().string());
        ExpectAsLibrary(text, true);
        ExpectAsLibrary(text, false);
        ++files;
    }
    EXPECT_GT(files, 20);
}

TEST(Json, TakesAndRefusesWhatTheLibraryDoes) {
    const std::vector<std::string> texts = {
        // Values of every kind, blanks around them.
        "{}",
        "[]",
        " \t\r\n{ \"a\" : [ 1 , 2 ] }\n",
        "\"text\"",
        "true",
        "false",
        "null",
        "[true,false,null]",
        "{\"a\":{\"b\":{\"c\":[[],{}]}}}",
        "[[1,[2,3]],[],[4,[5,[6,7,8,9,10]]],\"x\",{\"y\":[11,12]},13]",
        "[[[]],[[1]],[[1,2],[3]]]",
        "[1,[2,]]",
        // Numbers: kinds, limits, forms the grammar refuses.
        "0",
        "-0",
        "7",
        "-7",
        "1.5",
        "-1.5e3",
        "1E+2",
        "2e-2",
        "0.0",
        "18446744073709551615",
        "18446744073709551616",
        "-9223372036854775808",
        "-9223372036854775809",
        "1e308",
        "1e309",
        "-1e400",
        "01",
        "-",
        "+1",
        ".5",
        "1.",
        "1e",
        "1e+",
        "--1",
        "1x",
        "0x10",
        "999999999999999999",
        "1000000000000000000",
        "-999999999999999999",
        "-1000000000000000000",
        "-01",
        "00",
        "[0,-0,12,-12,3.0]",
        "NaN",
        "Infinity",
        "[1,]",
        "[,1]",
        "{\"a\":1,}",
        "{,}",
        "[1 2]",
        // Texts: escapes, surrogates, control characters, UTF-8 well and badly formed.
        "\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\"",
        "\"\\u0041\\u00e9\\u20ac\"",
        "\"\\ud83d\\ude00\"",
        "\"\\ud83d\"",
        "\"\\ud83dx\"",
        "\"\\ude00\"",
        "\"\\ud83d\\u0041\"",
        "\"\\u12\"",
        "\"\\uZZZZ\"",
        "\"\\x\"",
        "\"\\u0000\"",
        "\"a\tb\"",
        "\"a\nb\"",
        "\"\x7f\"",
        "\"\xc3\xa9\"",
        "\"\xe2\x82\xac\"",
        "\"\xf0\x9f\x98\x80\"",
        "\"\xc0\x80\"",
        "\"\xc3\"",
        "\"\xe0\x80\x80\"",
        "\"\xed\xa0\x80\"",
        "\"\xf4\x90\x80\x80\"",
        "\"\xf5\x80\x80\x80\"",
        "\"\x80\"",
        "\"unterminated",
        "\"",
        // Names: given twice (the last one stays), not texts, missing colon.
        "{\"a\":1,\"a\":2}",
        "{\"a\":{\"x\":1},\"a\":[3]}",
        "{a:1}",
        "{1:1}",
        "{\"a\" 1}",
        "{\"a\":}",
        // Literals and what follows a value.
        "tru",
        "truex",
        "nul",
        "[true false]",
        "{} {}",
        "[] x",
        "",
        " ",
        "\xef\xbb\xbf{}",
        "\xef\xbb{}",
        "\xef{}",
        // Comments, where allowed: line and block, at the edges, unterminated.
        "// c\n{}",
        "{} // c",
        "{/* c */\"a\"/**/:/*\n*/1}",
        "[1,/* c */2]",
        "/* c",
        "/",
        "{}/",
        "/x{}",
        "// only",
        "/**/",
        "[1 // c\n,2]",
        "{\"a\":1}/* c */",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        ExpectAsLibrary(text, true);
        ExpectAsLibrary(text, false);
    }
}

TEST(Json, RefusesNestingDeeperThanTheLimit) {
    const int limit = eng::kMaxJsonDepth;
    auto arrays = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
    auto objects = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "{\"a\":";
        return s + "1" + std::string(n, '}');
    };
    EXPECT_FALSE(eng::ParseJson(arrays(limit)).is_discarded());
    EXPECT_TRUE(eng::ParseJson(arrays(limit + 1)).is_discarded());
    EXPECT_FALSE(eng::ParseJson(objects(limit)).is_discarded());
    EXPECT_TRUE(eng::ParseJson(objects(limit + 1)).is_discarded());
    // What comments hold neither counts nor hides: a quote in a comment once hid the
    // brackets after it from the count.
    const std::string hidden = "/* \" */" + arrays(limit + 1) + "/* \" */";
    EXPECT_TRUE(eng::ParseJson(hidden, true).is_discarded());
    EXPECT_TRUE(
        eng::ParseJson("/* " + arrays(100000) + " */" + arrays(limit + 1), true).is_discarded());
    EXPECT_FALSE(
        eng::ParseJson("/* " + arrays(100000) + " */" + arrays(limit), true).is_discarded());
    EXPECT_FALSE(eng::ParseJson("[\"" + std::string(200, '[') + "\"]").is_discarded());
}

// A NUL byte ends the text for the library's reader, which then takes what came before it
// (unless the byte is in a comment); a file with one in it is damaged, so ours refuses it
// wherever it is, and the game uses its defaults.
TEST(Json, RefusesATextCutByANulByte) {
    using namespace std::string_literals;
    for (const std::string& text :
         {"4\0"s, "4\0garbage"s, "{\"a\":1}\0{"s, "[1,\0 2]"s, "1 // a\0b"s}) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_TRUE(eng::ParseJson(text, true).is_discarded());
        EXPECT_TRUE(eng::ParseJson(text, false).is_discarded());
    }
}

}  // namespace
