// A game played for a while, saved as the app goes to the background, and picked up by a
// new run of the program from the same file: everything is exactly where it was.
#include "tests/support/GameFixture.h"

namespace {

struct GameImage {
    std::map<int, std::vector<int>> board;
    int score = 0, maxScore = 0, continues = 0, gameCoins = 0, wallet = 0, mode = 0, level = 0;
    float downValue = 0, downSpeed = 0, gameTime = 0;
    std::map<int, int> merges;

    bool operator==(const GameImage&) const = default;
};

std::ostream& operator<<(std::ostream& os, const GameImage& g) {
    os << "score " << g.score << " best " << g.maxScore << " continues " << g.continues << " coins "
       << g.gameCoins << "/" << g.wallet << " mode " << g.mode << " level " << g.level << " depth "
       << g.downValue << " speed " << g.downSpeed << " clock " << g.gameTime << " board";
    for (auto& [c, n] : g.board) {
        os << " |";
        for (int v : n) os << " " << v;
    }
    return os;
}

}  // namespace

class RoundTripTest : public GameFixture {
protected:
    RoundTripTest() : GameFixture(Store::File) {}

    GameImage Image() {
        GameImage g;
        g.board = Board();
        g.score = play().Score();
        g.maxScore = play().MaxSocre();
        g.continues = play().ContinueGameTime();
        g.gameCoins = play().GetMoney;
        g.wallet = data().Money();
        g.mode = static_cast<int>(data().GameMode());
        g.level = data().GameLevel();
        g.downValue = play().DownValue();
        g.downSpeed = data().DownSpeed();
        g.gameTime = play().GameTime();
        g.merges = play().BrickNumDic();
        return g;
    }

    // Shots into a rotating choice of columns, played out, until `frames` have passed or
    // the game stops taking shots.
    int PlayFor(int frames) {
        const int start = static_cast<int>(engine().time().frameCount);
        int shots = 0;
        for (int i = 0; static_cast<int>(engine().time().frameCount) - start < frames; ++i) {
            if (State() != GameState::Handle && State() != GameState::StartWait) break;
            Tap((i * 3 + i / 5) % 5);
            if (!Settle()) break;
            Frames(4);
            ++shots;
        }
        return shots;
    }
};

TEST_F(RoundTripTest, ClassicGameComesBackExactlyAfterAnAppPause) {
    data().AddMoney(40);
    StartClassic();
    const int shots = PlayFor(400);
    ASSERT_GE(shots, 8);
    ASSERT_EQ(State(), GameState::Handle) << "the game must still be running to be kept";
    const GameImage before = Image();
    ASSERT_GT(before.score, 0);
    int merged = 0;
    for (auto& [v, n] : before.merges) merged += n;
    ASSERT_GT(merged, 0);

    data().SaveDataForAppPause(play().Score());
    Reopen();

    EXPECT_EQ(Image(), before);
    EXPECT_EQ(play().ContentRoot()->localPosition(), (eng::Vec3{0, -before.downValue, 0}));
    for (const std::string& w : warnings) EXPECT_EQ(w.find("saved"), std::string::npos) << w;

    // And it plays on from there.
    ResumeStoredGame();
    EXPECT_GE(PlayFor(60), 1);
}

TEST_F(RoundTripTest, LevelGameKeepsItsClockAndDrawList) {
    StartLevel(76);
    const std::vector<ValuePer> draws = data().ValueList();
    PlayFor(300);
    ASSERT_EQ(State(), GameState::Handle);
    const GameImage before = Image();
    ASSERT_LT(before.gameTime, levels().Row(76)->Time);

    data().SaveDataForAppPause(play().Score());
    Reopen();
    // Every save weighs the score against the best score; level play shows no best score
    // and so does not raise it while playing.
    GameImage expected = before;
    expected.maxScore = std::max(before.maxScore, before.score);
    EXPECT_EQ(Image(), expected);
    EXPECT_EQ(levels().CurLevel(), 76);
    EXPECT_EQ(data().ValueList(), draws);
}

TEST_F(RoundTripTest, HardGameKeepsItsSpeedAndDrawList) {
    StartHard();
    data().SetDownSpeed(4);
    PlayFor(200);
    ASSERT_EQ(State(), GameState::Handle);
    const GameImage before = Image();
    data().SaveDataForAppPause(play().Score());
    Reopen();
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(data().ValueList(), data().HardMode().drawList);
}
