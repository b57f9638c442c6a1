// Shots and merges played through the pointer on the headless engine.
#include "tests/board/GameFixture.h"

namespace {

class Shots : public GameFixture {};

TEST_F(Shots, WorkedExampleEightFourThenAFour) {
    StoreBoard({{2, {8, 4}}}, 100);
    StartClassic();
    ASSERT_EQ(State(), GameState::StartWait);
    Shoot(2, 4);
    EXPECT_EQ(Column(2), (std::vector<int>{16}));
    EXPECT_EQ(play().Score(), 24);
    EXPECT_EQ(State(), GameState::Handle);
}

}  // namespace
