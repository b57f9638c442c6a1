#pragma once
// The rules of one merge resolution pass, as a pure function over the numbers on the board.
//
// The play service drives its bricks and animations from the plan computed here, and the
// bot and the level checker simulate whole shots with the same code, so there is exactly one
// place where weights, chain counts, decisions and the over-limit test are decided.
//
// A board is five columns of numbers, index 0 at the top of each column. A missing column is
// an empty one: it has no bricks and so no neighbours.
#include <array>
#include <cstdint>
#include <vector>

#include "core/GameConstant.h"

namespace MergeRules {

inline constexpr int kColumnCount = 5;
inline constexpr int kMaxValue = 8192;                          // highest regular number
inline constexpr int kMaxValueScore = 20000;                    // score of a merge beyond kMaxValue
inline constexpr int kBonusMarker = GameConstant::BonusMarker;  // left by the bonus clear-out
// A merge result is held below this so that huge chains cannot overflow; anything above
// kMaxValue is an over-limit merge anyway.
inline constexpr int kNumberCeiling = GameConstant::BrickNumberCeiling;
// Numbers 2, 4, ... 8192: the merge counters and draw weights have one entry each.
inline constexpr int kValueCount = 13;
// Seconds a shot flies before it lands in its slot.
inline constexpr float kFlightSeconds = 0.5f;

// Direction a brick moves into its neighbour; the values are those of Brick::MoveToCombine.
enum class Dir : int { None = 0, Left = 1, Right = 2, Up = 3, Down = 4 };

enum class Action : uint8_t {
    Rest,    // no equal neighbour: not in the change list
    Centre,  // absorbs its group; its number grows by 2^weight on the next pass
    Move,    // slides one slot towards `dir` and is removed on the next pass
};

struct BrickPlan {
    int weight = 0;  // equal neighbours, plus the chain count for a centre
    Action action = Action::Rest;
    Dir dir = Dir::None;
};

struct Slot {
    int column = 0;
    int index = 0;
};

using Board = std::array<std::vector<int>, kColumnCount>;

// The board as the pass works on it: every column padded with an empty cell above and at
// least one below, and an empty column on either side, so that each of the four neighbours
// of a brick is one addition away and never off the board. Empty cells hold 0, which never
// merges. The storage only grows, so a grid that is used again does not allocate.
struct Grid {
    int stride = 0;  // cells per padded column
    std::array<int, kColumnCount> height{};
    std::vector<int> cells;  // (kColumnCount + 2) * stride numbers

    int Cell(int column, int index) const { return (column + 1) * stride + index + 1; }
    int ColumnOf(int cell) const { return cell / stride - 1; }
    const int* Column(int column) const { return cells.data() + Cell(column, 0); }
    int* Column(int column) { return cells.data() + Cell(column, 0); }
    int Tallest() const;
    // Lays out `board`, with room for at least `spareRows` more bricks in every column.
    void Load(const Board& board, int spareRows = 1);
    // Writes the grid's columns back into `board`, reusing its storage.
    void Store(Board& board) const;
    // Adds a brick at the bottom of `column`, making room first when it has none.
    void Push(int column, int number);
};

// The working buffers of a pass over a Grid, one entry per cell. A pass writes the weight,
// action and direction of every brick it looks at that could have an equal neighbour; the
// others keep theirs. Actions are Rest everywhere but on the change list of the last pass
// (a simulation puts those back once it has played them).
struct PassScratch {
    std::vector<int> weight;
    std::vector<Action> action;
    std::vector<Dir> dir;
    // Chain-count visits: a cell is visited by the current count when it holds `stamp`.
    std::vector<uint32_t> marks;
    uint32_t stamp = 0;

    // What the pass must look at: the whole board, or (`whole` false) a board on which
    // every two equal neighbours include a cell of `dirty` and whose highest number is
    // `highest`. A simulation knows that much after every pass it played.
    bool whole = true;
    std::vector<int> dirty;
    int highest = 0;
    std::vector<int> candidates;  // scratch of a partial pass

    // Outcome of the last pass, as in PassPlan, with cell numbers for slots.
    int maxNumber = 0;
    bool overLimit = false;
    std::array<int, kColumnCount> markIndex{-1, -1, -1, -1, -1};
    std::vector<int> changeList;
    int centres = 0;
};

// The outcome of one pass over a board on which nothing is waiting to be removed.
struct PassPlan {
    // Highest number met by the over-limit walk (the milestone messages read it).
    int maxNumber = 0;
    // Some column holds a number above kMaxValue: markIndex[c] is the first such index in
    // column c (-1 for none); those bricks become kBonusMarker and the clear-out follows.
    // No weights or decisions are made in that case.
    bool overLimit = false;
    std::array<int, kColumnCount> markIndex{-1, -1, -1, -1, -1};
    // Bricks with at least one equal neighbour, in walk order (columns 0..4, top down).
    std::vector<Slot> changeList;
    // Per column, per index.
    std::array<std::vector<BrickPlan>, kColumnCount> bricks;
    int centres = 0;
    // Where the pass is worked out, kept here so that a reused plan does not allocate.
    Grid grid;
    PassScratch scratch;

    bool changed() const { return !changeList.empty(); }
};

// Two bricks merge only when they carry the same number and it is a real one (above 0):
// bonus markers and empty numbers never merge.
constexpr bool Equal(int a, int b) {
    return a == b && a > 0;
}

// One pass: over-limit test, weights, decisions and chain counts. `plan` is overwritten;
// its buffers are reused, so a long-lived plan does not allocate once warmed up.
void ResolvePass(const Board& board, int lastColumn, PassPlan& plan);

// The chain count of `centre` as seen from `self`: one for every connector (weight >= 2,
// same number) reached from `self` through connectors without stepping back to `ignore`,
// each brick counted at most once and `centre`, `self` and `ignore` not at all. ResolvePass
// runs it from the centre itself (self = centre, no ignore) and adds it to the centre's
// weight when its best neighbour weighs 2 or more. Slots off the board are ignored.
int ChainCount(const Board& board, const std::array<std::vector<BrickPlan>, kColumnCount>& bricks,
               Slot centre, Slot self, Slot ignore = {-1, -1});

// number * 2^count, held at kNumberCeiling. count 0 gives the number unchanged.
int AppliedNumber(int number, int count);
// What a centre that has just become `newNumber` scores.
constexpr int MergeScore(int newNumber) {
    return newNumber > kMaxValue ? kMaxValueScore : newNumber;
}
// How far a centre that has just become `newNumber` lifts the board: log2(n) * factor.
float MergePushBack(int newNumber, float combineValue);
// Index 0..12 of a regular number 2..8192, or -1.
int ValueIndex(int number);

// --- Whole-shot simulation for the bot and the level checker ------------------------------

struct SimState {
    Board board;
    float downValue = 0;
    int score = 0;
    // Bricks produced by merges, for the numbers 2..8192 (index by ValueIndex).
    std::array<int, kValueCount> produced{};
};

struct ShotParams {
    float hitValue = 12;     // push-back of a landed shot
    float combineValue = 6;  // push-back factor of a merge
};

struct ShotOutcome {
    int scoreGained = 0;
    int merges = 0;      // centres applied
    int passes = 0;      // resolution passes that started animations
    bool bonus = false;  // the bonus clear-out ran
    int maxNumber = 0;   // highest number seen by the last (settling) pass
    // Time the board spends animating before it is settled again: the shot's flight, then
    // one move and one closing-up per merge step (each 0.5 s with the default brick).
    float animSeconds = 0;
};

// Plays a shot of `value` into `column` to rest with the same rules as the play service:
// landing push-back, passes until settled, merges applied, over-limit bonus clear-out.
// Sinking while bricks move is not modelled.
ShotOutcome SimulateShot(SimState& state, int column, int value, const ShotParams& params = {});

// A SimState with its board laid out as a Grid, for callers that play many shots from one
// position (the bot): copying one is a copy of a few flat buffers, and no simulation on it
// allocates once its buffers are warm.
struct GridState {
    Grid board;
    float downValue = 0;
    int score = 0;
    std::array<int, kValueCount> produced{};
    // The board is known to be settled (no equal neighbours, nothing above kMaxValue) and
    // `highest` is its highest number. A simulation leaves its board so; Load cannot know.
    // Whoever changes `board` by hand must clear it.
    bool settled = false;
    int highest = 0;

    // `spareRows` as for Grid::Load: room for that many shots before a column re-lays out.
    void Load(const SimState& s, int spareRows = 1);
    // Finds out whether the board is settled and, if so, says so (with its highest number):
    // the shots played from it then look only at the new brick and what it touches.
    bool CheckSettled();
    void Store(SimState& s) const;
};

// Whether a brick of `value` shot into `column` of `state` comes to rest without an equal
// neighbour on a board known to be settled: the shot then only adds the brick, and no pass
// finds anything to do. False whenever the board is not known to be settled. Inline: the
// built-in player asks it for every answer it weighs.
inline bool LandsAlone(const GridState& state, int column, int value) {
    // On a settled board only the new brick can have an equal neighbour: above it, or beside
    // it (nothing is below). Its slot is inside the grid, whose empty cells hold 0.
    if (!state.settled || value > kMaxValue || column < 0 || column >= kColumnCount) return false;
    if (value <= 0) return true;
    const Grid& g = state.board;
    const int* slot = g.Column(column) + g.height[column];
    return slot[-1] != value && slot[-g.stride] != value && slot[g.stride] != value;
}

// The same simulation on a GridState; `scratch` holds the passes' working buffers.
ShotOutcome SimulateShot(GridState& state, int column, int value, const ShotParams& params,
                         PassScratch& scratch);

}  // namespace MergeRules
