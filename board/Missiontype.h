#pragma once
// Mission kinds of the level table ("type" of a level row).

enum class Missiontype : int {
    Position = 1,  // given slots must hold given numbers
    Mergenum = 2,  // merges must have produced given numbers often enough
    Existnum = 3,  // the board must hold enough bricks of given numbers at once
};
