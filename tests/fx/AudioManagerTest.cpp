// Sound cues through real games: the clips the board asks for reach the sound device, the
// sound setting is read at every cue, and the win and fail sequences call back with sound off.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/GameFixture.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

class Sound : public GameFixture {
protected:
    // A folder searched before the shipped data, where a test can put its own clip table.
    std::vector<fs::path> ResourceRoots() override {
        auto roots = GameFixture::ResourceRoots();
        roots.insert(roots.begin(), tableDir_.path());
        return roots;
    }

    // Replaces the clip table and has the service read it again.
    void UseTable(const std::string& json) {
        std::ofstream(tableDir_ / "audio.json") << json;
        audio().LoadClips();
    }

    std::vector<std::string> Played(std::string_view prefix = "") {
        std::vector<std::string> out;
        for (const auto& [clip, volume] : backend().recordingAudio().played)
            if (clip.starts_with(prefix)) out.push_back(clip);
        return out;
    }
    void ForgetPlayed() { backend().recordingAudio().played.clear(); }

    // Column 2 set up so that one 4 into it merges six times in a row, each merge making the
    // number that waits above it: 4+4, 8+8, ... 128+128.
    void StartSixMergeChain() {
        StoreBoard({{2, {128, 64, 32, 16, 8, 4}}});
        StartClassic();
        ForgetPlayed();
        Shoot(2, 4);
        ASSERT_EQ(Column(2), (std::vector<int>{256}));
    }

    test_support::TempDir tableDir_{"plk-sound"};
};

TEST_F(Sound, TheShippedTableNamesClipsTheBuildMakes) {
    ASSERT_FALSE(audio().m_Combine.empty());
    std::vector<std::string> clips = audio().m_Combine;
    for (const std::string* c : {&audio().m_Hit, &audio().m_Money, &audio().m_Win, &audio().m_Fail,
                                 &audio().m_Caidai, &audio().m_Resurgence})
        clips.push_back(*c);
    for (const auto& c : clips) {
        SCOPED_TRACE(c);
        EXPECT_FALSE(c.empty());
        EXPECT_TRUE(engine().resources().Resolve(c, {".wav", ".ogg"}));
    }
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(Sound, AChainClimbsTheMergeClipsAndStaysOnTheLast) {
    UseTable(R"({"combine": ["Audio/merge0", "Audio/merge1", "Audio/merge2", "Audio/merge3"],
                 "hit": "Audio/hit"})");
    StartSixMergeChain();
    EXPECT_EQ(Played("Audio/merge"),
              (std::vector<std::string>{"Audio/merge0", "Audio/merge1", "Audio/merge2",
                                        "Audio/merge3", "Audio/merge3", "Audio/merge3"}));
    EXPECT_EQ(Played("Audio/hit").size(), 1u);

    // The next shot starts the climb again.
    ForgetPlayed();
    Shoot(2, 256);
    EXPECT_EQ(Played("Audio/merge"), (std::vector<std::string>{"Audio/merge0"}));
}

TEST_F(Sound, WithoutMergeClipsMergesAreSilentAndPlayGoesOn) {
    UseTable(R"({"combine": [], "hit": "Audio/hit"})");
    StartSixMergeChain();
    EXPECT_TRUE(Played("Audio/merge").empty());
    EXPECT_EQ(Played("Audio/hit").size(), 1u);
    EXPECT_EQ(State(), GameState::Handle);
}

TEST_F(Sound, TheSettingIsReadAtEveryCue) {
    StartClassic();
    ForgetPlayed();
    data().AudioState(false);
    Shoot(0, 2);
    EXPECT_TRUE(Played().empty());
    data().AudioState(true);
    Shoot(4, 4);  // far from the 2: no merge
    EXPECT_EQ(Played(), (std::vector<std::string>{audio().m_Hit}));
}

struct SequenceCase {
    const char* name;
    bool win;
    bool soundOn;
    float delay;
    int framesBeforeCall;  // frames stepped before the callback has run
};
// Failure messages name the case, not its bytes.
void PrintTo(const SequenceCase& c, std::ostream* os) {
    *os << c.name;
}

class SoundSequence : public Sound, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(SoundSequence, CallsBackAfterItsWaitWhetherOrNotSoundIsOn) {
    const SequenceCase& c = GetParam();
    data().AudioState(c.soundOn);
    ForgetPlayed();
    int calls = 0;
    if (c.win) {
        audio().PlayWinAudio([&] { ++calls; }, c.delay);
    } else {
        audio().PlayFailAudio([&] { ++calls; }, c.delay);
    }
    // The clip starts at once, before any wait.
    const std::string clip = c.win ? audio().m_Win : audio().m_Fail;
    EXPECT_EQ(Played(), c.soundOn ? std::vector<std::string>{clip} : std::vector<std::string>{});
    EXPECT_EQ(calls, 0);
    Frames(c.framesBeforeCall - 1);
    EXPECT_EQ(calls, 0);
    Frames(1);
    EXPECT_EQ(calls, 1);
    Frames(30);
    EXPECT_EQ(calls, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundSequence,
    ::testing::Values(SequenceCase{"WinSoundOff", true, false, 0, 1},
                      SequenceCase{"WinSoundOn", true, true, 0, 1},
                      SequenceCase{"FailSoundOff", false, false, 0, 1},
                      SequenceCase{"WinAfterHalfASecond", true, false, 0.5f, 15},
                      SequenceCase{"FailAfterHalfASecond", false, true, 0.5f, 15}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Sound, AWonLevelWithSoundOffStillEndsTheGame) {
    engine().prefs().SetInt("C_HARDUNLOCK", 12);
    data().Load();
    data().AudioState(false);
    StartLevel(12);  // the mission wants a 1024 on the board
    ForgetPlayed();
    Shoot(0, 1024);
    ASSERT_TRUE(play().GameWin);
    EXPECT_EQ(effects().m_Fireworks, 0);
    Frames(1);  // the win sequence's wait of 0 ends here
    EXPECT_EQ(effects().m_Fireworks, 1);
    EXPECT_TRUE(Played().empty());
}

TEST_F(Sound, ABrokenTableLeavesOnlyItsBadCuesSilent) {
    UseTable(R"({"combine": ["Audio/merge0", 7, ""], "hit": 3, "money": "Audio/coin"})");
    EXPECT_EQ(audio().m_Combine, (std::vector<std::string>{"Audio/merge0"}));
    EXPECT_FALSE(warnings.empty());
    ForgetPlayed();
    audio().PlayHitAudio();
    audio().PlayCaidaiAudio();
    audio().PlayMoneyAudio();
    audio().PlayCombineAudio(3);
    EXPECT_EQ(Played(), (std::vector<std::string>{"Audio/coin", "Audio/merge0"}));

    UseTable("not json");
    ForgetPlayed();
    audio().PlayMoneyAudio();
    audio().PlayCombineAudio();
    EXPECT_TRUE(Played().empty());
}

}  // namespace
