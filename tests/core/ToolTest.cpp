/*
 * Checks the small helpers for colours, local positions, text and table names, mostly by exact
 * comparison. Apart from the position test, which needs an engine to own its node, the tests call
 * plain functions and share no state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/APIExtention.h"
#include "core/JsonEnum.h"
#include "core/tool.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessBackend.h"

namespace {

TEST(Tool, HexcolorTofloatReadsSixDigitColours) {
    // Each pair of hex digits is divided by 255: ba is 11 * 16 + 10 = 186. Letter case makes no
    // difference.
    EXPECT_EQ(tool::HexcolorTofloat("#ffba00"), eng::Color(1, 186 / 255.0f, 0, 1));
    EXPECT_EQ(tool::HexcolorTofloat("#FFBA00"), eng::Color(1, 186 / 255.0f, 0, 1));
    EXPECT_EQ(tool::HexcolorTofloat("#56a034"),
              eng::Color(86 / 255.0f, 160 / 255.0f, 52 / 255.0f, 1));
    EXPECT_EQ(tool::HexcolorTofloat("#000000"), eng::Color(0, 0, 0, 1));
}

TEST(Tool, HexcolorTofloatGivesOpaqueWhiteForAnythingElse) {
    // Checking the length is not enough: "#gg0000", "#ffba0 " and "#-1ba00" all have the right
    // seven characters, so each digit has to be checked too.
    const std::vector<std::string> bad = {"",         "#",         "ffba00",    "#ffba0",
                                          "#ffba000", "#ffba00ff", "#gg0000",   " #ffba00",
                                          "#ffba0 ",  "#-1ba00",   "0x ffba00", "#ff ba00"};
    for (const std::string& s : bad) EXPECT_EQ(tool::HexcolorTofloat(s), eng::Color::white()) << s;
}

TEST(Tool, ChangeAlphaClampsAndKeepsTheColour) {
    const eng::Color c(0.2f, 0.4f, 0.6f, 0.5f);
    EXPECT_EQ(tool::ChangeAlpha(c, 1.7f), eng::Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(tool::ChangeAlpha(c, -0.2f), eng::Color(0.2f, 0.4f, 0.6f, 0));
    // The alpha is replaced, not multiplied: 0.5 with 0.25 gives 0.25 and not 0.125.
    EXPECT_EQ(tool::ChangeAlpha(c, 0.25f), eng::Color(0.2f, 0.4f, 0.6f, 0.25f));
}

TEST(Tool, LocalPositionSettersChangeOneAxis) {
    eng::Engine engine(std::make_unique<eng::HeadlessBackend>());
    eng::Node* n = engine.scene().CreateNode("n");
    n->SetLocalPosition({1, 2, 3});
    // The setters run one after another on the same node, so each check also shows that the axes
    // set before were kept.
    tool::SetLocalPositionX(n, 10);
    EXPECT_EQ(n->localPosition(), eng::Vec3(10, 2, 3));
    tool::SetLocalPositionY(n, -744);
    EXPECT_EQ(n->localPosition(), eng::Vec3(10, -744, 3));
    tool::SetLocalPositionZ(n, 0.5f);
    EXPECT_EQ(n->localPosition(), eng::Vec3(10, -744, 0.5f));
    tool::SetLocalPositionX(nullptr, 1);  // skipped, no crash
}

TEST(APIExtention, CorrectStringDropsOnlyCarriageReturns) {
    EXPECT_EQ(APIExtention::CorrectString("ca-app-pub-1\r\nca-app-pub-2\r\n"),
              "ca-app-pub-1\nca-app-pub-2\n");
    EXPECT_EQ(APIExtention::CorrectString("\r\r"), "");
    EXPECT_EQ(APIExtention::CorrectString("plain id"), "plain id");
}

TEST(JsonEnum, NamesAreTheResourceNames) {
    EXPECT_EQ(json_enum::Name(JsonEnum::ColorData), "ColorData");
    EXPECT_EQ(json_enum::Name(JsonEnum::LocalizationData0), "LocalizationData0");
    EXPECT_EQ(json_enum::Name(JsonEnum::Item), "Item");
    EXPECT_EQ(json_enum::Name(JsonEnum::Level), "Level");
    EXPECT_EQ(static_cast<int>(JsonEnum::Level), 3);
    EXPECT_EQ(json_enum::FromName("Level"), JsonEnum::Level);
    // The lookup is case-sensitive, and an unknown name gives nullopt, whereas an unknown value
    // gives empty text.
    EXPECT_EQ(json_enum::FromName("level"), std::nullopt);
    EXPECT_EQ(json_enum::Name(static_cast<JsonEnum>(9)), "");
}

}  // namespace
