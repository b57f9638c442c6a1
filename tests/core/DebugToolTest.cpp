/*
 * Checks the text DebugTool builds from numbered placeholders, the level each of its calls logs
 * at, and the switch that silences them all. The fixture puts a sink into the engine's log that
 * collects level and text of each message, and the tests read them back in order. Sink and switch
 * are global, so both are put back after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DebugTool.h"
#include "engine/Log.h"

namespace {

class DebugToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The text is copied because a string_view does not own it. The sink holds `this`, so it
        // must be removed before the fixture is destroyed.
        eng::log::SetSink([this](eng::log::Level l, std::string_view m) {
            lines_.push_back({l, std::string(m)});
        });
    }
    void TearDown() override {
        eng::log::SetSink({});
        // A test that stops with the switch off would otherwise silence the ones after it.
        DebugTool::SetDebugEnable(true);
    }
    struct Line {
        eng::log::Level level;
        std::string text;
    };
    std::vector<Line> lines_;
};

TEST_F(DebugToolTest, FormatFillsNumberedPlaceholders) {
    const std::string name = "NIGHT";
    struct Case {
        std::string got, want;
    };
    // Placeholders that cannot be filled stay as written: with two arguments "{3}" is kept, and so
    // is an index too large for 64 bits. Doubled braces give single ones, so "{{0}}" becomes "{0}"
    // and is not filled.
    const std::vector<Case> cases = {
        {DebugTool::Format("{0} + {1} = {2}", {2, 2, 4}), "2 + 2 = 4"},
        {DebugTool::Format("{1}{0}{1}", {"a", "b"}), "bab"},
        {DebugTool::Format("skin {0} at {1}", {name, 0.5f}), "skin NIGHT at 0.5"},
        {DebugTool::Format("{0} {1} {2} {3}", {true, false, -744, 8192u}), "True False -744 8192"},
        {DebugTool::Format("{0} {1}", {1.25, 'x'}), "1.25 x"},
        {DebugTool::Format("{0} of {3}", {1, 2}), "1 of {3}"},
        {DebugTool::Format("{{0}} {0}", {7}), "{0} 7"},
        {DebugTool::Format("}} {{", {}), "} {"},
        {DebugTool::Format("{x} {} { 0} {0", {1}), "{x} {} { 0} {0"},
        {DebugTool::Format("{10}", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, "ten"}), "ten"},
        {DebugTool::Format("{99999999999999999999}", {1}), "{99999999999999999999}"},
        {DebugTool::Format("{0}", {static_cast<const char*>(nullptr)}), "null"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST_F(DebugToolTest, EachOperationWritesAtItsLevel) {
    DebugTool::Log("info");
    DebugTool::LogFormat("merge {0}", {2048});
    DebugTool::Warn("warn");
    DebugTool::WarnFormat("w {0}", {1});
    DebugTool::Error("Localization Same Key : HOME");
    DebugTool::ErrorFormat("e {0}", {"x"});
    // Must be an ASSERT: the checks below index up to 5.
    ASSERT_EQ(lines_.size(), 6u);
    using L = eng::log::Level;
    EXPECT_EQ(lines_[0].level, L::Info);
    EXPECT_EQ(lines_[1].text, "merge 2048");
    EXPECT_EQ(lines_[1].level, L::Info);
    EXPECT_EQ(lines_[2].level, L::Warning);
    EXPECT_EQ(lines_[3].level, L::Warning);
    EXPECT_EQ(lines_[4].text, "Localization Same Key : HOME");
    EXPECT_EQ(lines_[4].level, L::Error);
    EXPECT_EQ(lines_[5].text, "e x");
    EXPECT_EQ(lines_[5].level, L::Error);
}

TEST_F(DebugToolTest, TheSwitchSilencesEveryOperation) {
    EXPECT_TRUE(DebugTool::enable);
    DebugTool::SetDebugEnable(false);
    DebugTool::Log("a");
    DebugTool::LogFormat("{0}", {1});
    DebugTool::Warn("b");
    DebugTool::WarnFormat("{0}", {1});
    DebugTool::Error("c");
    DebugTool::ErrorFormat("{0}", {1});
    EXPECT_TRUE(lines_.empty());
    DebugTool::SetDebugEnable(true);
    DebugTool::Log("back");
    // One line, not seven: messages logged while the switch was off are dropped, not kept for
    // later.
    EXPECT_EQ(lines_.size(), 1u);
}

}  // namespace
