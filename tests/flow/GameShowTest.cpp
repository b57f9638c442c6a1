// The panel base: its flags, its guards and the timing of its data-driven transition.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Binder.h"
#include "engine/Image.h"
#include "engine/Layout.h"
#include "engine/Node.h"
#include "screens/GameShow.h"
#include "tests/support/HeadlessEngine.h"

namespace {

class GameShowTest : public ::testing::Test, protected test_support::HeadlessEngine {
protected:
    void SetUp() override {
        Open({});
        top_ = eng::BuildNode(engine(), nlohmann::json::parse(R"({
            "name": "Panel",
            "data": {"transition": {
                "move": [{"object": "Box", "start": [0, 0], "end": [0, -500], "time": 0.3, "delay": 0.2}],
                "fade": [{"object": "Box", "start": 1, "end": 1.5, "time": 0.1}],
                "scale": [{"object": "Box", "start": [1, 1], "end": [0, 0], "time": 0.2},
                          {"object": "Missing", "start": [1, 1], "end": [0, 0], "time": 5}]
            }},
            "children": [{"name": "Box", "image": {}, "children": [{"name": "Label", "text": {"text": "x"}}]}]
        })"),
                              nullptr);
        panel_ = top_->AddComponent<GameShow>();
        eng::Binder b(top_, "test panel");
        panel_->Setup(b);
        missing_ = b.missing();
        panel_->Init();
    }
    // Seconds from now until `done` turns true, in frames of 1/30 s (-1: not within 3 s).
    float SecondsUntil(const bool& done) {
        for (int f = 0; f <= 90; ++f) {
            if (done) return f / 30.f;
            Frames(1);
        }
        return -1;
    }
    eng::Node* top_ = nullptr;
    GameShow* panel_ = nullptr;
    std::vector<std::string> missing_;
};

TEST_F(GameShowTest, RecordsComeFromTheLayoutAndMissingElementsAreSkipped) {
    EXPECT_EQ(panel_->m_ShowList.size(), 1u);
    EXPECT_EQ(panel_->m_ShowAphlaList.size(), 1u);
    EXPECT_EQ(panel_->m_ShowScaleList.size(), 2u);
    EXPECT_EQ(missing_, std::vector<std::string>{"Missing"});
    // Hidden: the records' hidden values, the alpha clamped to 1, the root off.
    eng::Node* box = top_->Find("Box");
    EXPECT_EQ(box->localPosition(), (eng::Vec3{0, -500, 0}));
    EXPECT_FLOAT_EQ(box->GetComponent<eng::Image>()->color().a, 1);
    EXPECT_FALSE(top_->activeSelf());
    EXPECT_FALSE(panel_->UIState());
}

TEST_F(GameShowTest, OpenWithADelayEndsAfterTheLongestRecordPlusTheDelay) {
    bool done = false;
    panel_->Open([&] { done = true; }, 0.4f);
    EXPECT_TRUE(panel_->UIState());
    EXPECT_TRUE(panel_->Tweener());
    EXPECT_TRUE(top_->activeSelf());
    // 0.3 s + 0.2 s of the move, 0.4 s of delay; the missing record adds nothing.
    EXPECT_NEAR(SecondsUntil(done), 0.9f, 1.5f / 30);
    EXPECT_FALSE(panel_->Tweener());
    EXPECT_EQ(top_->Find("Box")->localPosition(), (eng::Vec3{0, 0, 0}));
}

TEST_F(GameShowTest, GuardsAndClosing) {
    // Two opens in one frame: only the first callback runs.
    int first = 0, second = 0;
    panel_->Open([&] { ++first; }, 0);
    panel_->Open([&] { ++second; }, 0);
    Frames(30);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    // Closing: no longer shown from its first frame, hidden when done, callback once.
    bool closed = false;
    panel_->Close([&] { closed = true; }, 0);
    EXPECT_FALSE(panel_->UIState());
    EXPECT_TRUE(top_->activeSelf());
    panel_->Close([&] { closed = false; }, 0);  // ignored while closing
    Frames(30);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(top_->activeSelf());
    // Closing a hidden, idle panel still runs its callback.
    bool again = false;
    panel_->Close([&] { again = true; }, 0);
    Frames(30);
    EXPECT_TRUE(again);
    EXPECT_FALSE(top_->activeSelf());
}

}  // namespace
