#include "board/MergeRules.h"

#include <algorithm>
#include <cmath>

namespace MergeRules {
namespace {

using Plans = std::array<std::vector<BrickPlan>, kColumnCount>;
using Marks = std::array<std::vector<uint8_t>, kColumnCount>;

// Number at (column, index), or 0 where there is no brick.
int At(const Board& board, int column, int index) {
    if (column < 0 || column >= kColumnCount || index < 0) return 0;
    const auto& col = board[column];
    return index < static_cast<int>(col.size()) ? col[index] : 0;
}

bool IsEqualAt(const Board& board, int number, int column, int index) {
    return Equal(number, At(board, column, index));
}

// Neighbours in the order the change list meets them: the column to the left comes first in
// the walk, then this column above and below, then the column to the right.
constexpr int kListOrder[4][2] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};

// The chain count from `self`: one for every connector (a brick with at least two equal
// neighbours) reached through connectors. A brick is counted at most once per centre, which
// is what lets the count end on groups whose connectors form a ring (a 2 x 2 block); on
// groups without a ring it is the same walk as stepping on without going straight back.
int Chain(const Board& board, const Plans& plans, Marks& marks, int column, int index) {
    const int number = board[column][index];
    int count = 0;
    for (const auto& o : kListOrder) {
        const int c = column + o[0];
        const int i = index + o[1];
        if (!IsEqualAt(board, number, c, i)) continue;
        if (marks[c][i] || plans[c][i].weight < 2) continue;
        marks[c][i] = 1;
        count += 1 + Chain(board, plans, marks, c, i);
    }
    return count;
}

}  // namespace

int ValueIndex(int number) {
    if (number < 2 || number > kMaxValue || (number & (number - 1)) != 0) return -1;
    int k = 0;
    while ((2 << k) != number) ++k;
    return k;
}

int AppliedNumber(int number, int count) {
    if (count <= 0 || number <= 0) return number;
    int64_t n = number;
    for (int k = 0; k < count && n < kNumberCeiling; ++k) n *= 2;
    return static_cast<int>(std::min<int64_t>(n, kNumberCeiling));
}

float MergePushBack(int newNumber, float combineValue) {
    if (newNumber <= 0) return 0;
    return std::log2(static_cast<float>(newNumber)) * combineValue;
}

void ResolvePass(const Board& board, int lastColumn, PassPlan& plan) {
    plan.maxNumber = 0;
    plan.overLimit = false;
    plan.markIndex.fill(-1);
    plan.changeList.clear();
    plan.centres = 0;
    for (int c = 0; c < kColumnCount; ++c) plan.bricks[c].assign(board[c].size(), BrickPlan{});

    // Over-limit test: the first number beyond the highest regular one in each column
    // becomes the bonus marker; the rest of that column is not looked at.
    for (int c = 0; c < kColumnCount; ++c) {
        const auto& col = board[c];
        for (int i = 0; i < static_cast<int>(col.size()); ++i) {
            plan.maxNumber = std::max(plan.maxNumber, col[i]);
            if (col[i] > kMaxValue) {
                plan.markIndex[c] = i;
                plan.overLimit = true;
                break;
            }
        }
    }
    if (plan.overLimit) return;

    // Weights: the number of equal neighbours.
    for (int c = 0; c < kColumnCount; ++c) {
        const auto& col = board[c];
        for (int i = 0; i < static_cast<int>(col.size()); ++i) {
            const int n = col[i];
            const int g = IsEqualAt(board, n, c, i - 1) + IsEqualAt(board, n, c, i + 1) +
                          IsEqualAt(board, n, c - 1, i) + IsEqualAt(board, n, c + 1, i);
            plan.bricks[c][i].weight = g;
            if (g > 0) plan.changeList.push_back({c, i});
        }
    }
    if (plan.changeList.empty()) return;

    Marks& marks = plan.marks;
    for (int c = 0; c < kColumnCount; ++c) marks[c].resize(board[c].size());

    // Decisions, in walk order. Weights are read as they stand, so a centre decided earlier
    // in this walk is seen with its chain count already added.
    for (const Slot s : plan.changeList) {
        const int c = s.column;
        const int i = s.index;
        const int n = board[c][i];
        BrickPlan& b = plan.bricks[c][i];
        const int w = b.weight;

        // Best neighbour, looked at left, right, down, up; a tie goes to the later one.
        int m = 0;
        Dir d = Dir::None;
        const auto consider = [&](int nc, int ni, Dir dir) {
            if (!IsEqualAt(board, n, nc, ni)) return;
            const int nw = plan.bricks[nc][ni].weight;
            if (nw >= m) d = dir;
            m = std::max(m, nw);
        };
        consider(c - 1, i, Dir::Left);
        consider(c + 1, i, Dir::Right);
        consider(c, i + 1, Dir::Down);
        consider(c, i - 1, Dir::Up);

        bool centre;
        if (w > m) {
            centre = true;
        } else if (w < m) {
            centre = false;
        } else {
            switch (d) {
                case Dir::Down:
                    centre = true;
                    break;  // the lower brick rises into this one
                case Dir::Up:
                    centre = false;
                    break;
                case Dir::Right:
                    centre = c >= lastColumn;
                    break;  // nearer the last shot stays
                case Dir::Left:
                    centre = c <= lastColumn;
                    break;
                default:
                    centre = false;
                    break;
            }
        }

        if (centre) {
            if (m >= 2) {
                for (int k = 0; k < kColumnCount; ++k)
                    std::fill(marks[k].begin(), marks[k].end(), uint8_t{0});
                marks[c][i] = 1;
                b.weight += Chain(board, plan.bricks, marks, c, i);
            }
            b.action = Action::Centre;
            ++plan.centres;
        } else {
            b.action = Action::Move;
            b.dir = d;
        }
    }
}

int ChainCount(const Board& board, const std::array<std::vector<BrickPlan>, kColumnCount>& bricks,
               Slot centre, Slot self, Slot ignore) {
    const auto onBoard = [&](Slot s) {
        return s.column >= 0 && s.column < kColumnCount && s.index >= 0 &&
               s.index < static_cast<int>(board[s.column].size());
    };
    for (int c = 0; c < kColumnCount; ++c)
        if (bricks[c].size() < board[c].size()) return 0;
    if (!onBoard(self)) return 0;
    Marks marks;
    for (int c = 0; c < kColumnCount; ++c) marks[c].assign(board[c].size(), 0);
    for (const Slot s : {centre, self, ignore})
        if (onBoard(s)) marks[s.column][s.index] = 1;
    return Chain(board, bricks, marks, self.column, self.index);
}

ShotOutcome SimulateShot(SimState& state, int column, int value, const ShotParams& params) {
    ShotOutcome out;
    if (column < 0 || column >= kColumnCount) return out;
    Board& board = state.board;
    board[column].push_back(value);
    out.animSeconds = 0.5f;  // the flight into the slot
    state.downValue = std::max(0.0f, state.downValue - params.hitValue);

    PassPlan plan;
    for (;;) {
        ResolvePass(board, column, plan);
        if (plan.overLimit) {
            // Bonus clear-out: everything but the markers sinks away.
            float longest = 0.5f;
            for (int c = 0; c < kColumnCount; ++c) {
                if (plan.markIndex[c] >= 0) board[c][plan.markIndex[c]] = kBonusMarker;
                auto& col = board[c];
                for (int i = static_cast<int>(col.size()) - 1; i >= 0; --i)
                    if (col[i] > 0) longest = std::max(longest, i * 0.1f + 0.5f);
                std::erase_if(col, [](int n) { return n > 0; });
            }
            state.downValue = 0;
            out.bonus = true;
            ++out.passes;
            out.animSeconds += 0.2f + longest + 0.2f + 0.5f;
            continue;
        }
        if (!plan.changed()) {
            out.maxNumber = plan.maxNumber;
            break;
        }
        ++out.passes;
        out.animSeconds += 1.0f;  // one move, then the closing-up
        for (int c = 0; c < kColumnCount; ++c) {
            auto& col = board[c];
            const auto& plans = plan.bricks[c];
            size_t keep = 0;
            for (size_t i = 0; i < col.size(); ++i) {
                const BrickPlan& b = plans[i];
                if (b.action == Action::Move) continue;
                int n = col[i];
                if (b.action == Action::Centre) {
                    const int grown = AppliedNumber(n, b.weight);
                    if (grown != n) {
                        const int score = MergeScore(grown);
                        state.score += score;
                        out.scoreGained += score;
                        state.downValue = std::max(
                            0.0f, state.downValue - MergePushBack(grown, params.combineValue));
                        if (const int k = ValueIndex(grown); k >= 0) ++state.produced[k];
                        ++out.merges;
                    }
                    n = grown;
                }
                col[keep++] = n;
            }
            col.resize(keep);
        }
    }
    return out;
}

}  // namespace MergeRules
