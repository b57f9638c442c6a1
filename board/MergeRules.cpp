#include "board/MergeRules.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace MergeRules {
namespace {

// Rows added when a column outgrows its grid, so that a growing board re-lays out rarely.
constexpr int kGrowRows = 4;

// The chain count from the brick in `cell`: one for every connector (a brick with at least
// two equal neighbours) reached through connectors. A brick is counted at most once per
// centre, which is what lets the count end on groups whose connectors form a ring (a 2 x 2
// block); on groups without a ring it is the same walk as stepping on without going
// straight back. Neighbours are taken in the order the change list meets them: the column to
// the left, then this column above and below, then the column to the right.
int Chain(const Grid& g, PassScratch& s, int cell) {
    const int* cells = g.cells.data();
    const int number = cells[cell];
    if (number <= 0) return 0;
    const int offsets[4] = {-g.stride, -1, 1, g.stride};
    int count = 0;
    for (const int o : offsets) {
        const int k = cell + o;
        if (cells[k] != number || s.marks[k] == s.stamp || s.weight[k] < 2) continue;
        s.marks[k] = s.stamp;
        count += 1 + Chain(g, s, k);
    }
    return count;
}

// Sizes the buffers for `g`; they only grow.
void Prepare(const Grid& g, PassScratch& s) {
    const size_t size = g.cells.size();
    if (s.weight.size() < size) {
        s.weight.resize(size);
        s.action.resize(size);
        s.dir.resize(size);
        s.marks.resize(size);
    }
}

// A fresh stamp for the visits of one chain count.
void NewStamp(PassScratch& s) {
    if (++s.stamp == 0) {
        std::fill(s.marks.begin(), s.marks.end(), 0u);
        s.stamp = 1;
    }
}

// One pass over the grid: over-limit test, weights, decisions and chain counts.
void Pass(const Grid& g, PassScratch& s, int lastColumn) {
    Prepare(g, s);
    s.maxNumber = 0;
    s.overLimit = false;
    s.markIndex.fill(-1);
    s.changeList.clear();
    s.centres = 0;
    const int* const cells = g.cells.data();
    const int stride = g.stride;

    // Most passes find a settled board. One branch-free sweep gives the highest number and
    // whether any two equal bricks touch at all; only a board with an over-limit number or a
    // pair needs the walks below. The cells below and to the right of every brick are on the
    // grid (padding included) and empty ones hold 0, so the sweep needs no bounds.
    int highest = s.highest;
    int pairs = 0;
    if (s.whole) {
        highest = 0;
        for (int c = 0; c < kColumnCount; ++c) {
            const int* col = g.Column(c);
            const int* right = col + stride;
            for (int i = 0; i < g.height[c]; ++i) {
                const int n = col[i];
                highest = std::max(highest, n);
                pairs |= (n > 0) & ((n == col[i + 1]) | (n == right[i]));
            }
        }
    }
    if (highest > kMaxValue) {
        // Over-limit test: the first number beyond the highest regular one in each column
        // becomes the bonus marker; the rest of that column is not looked at.
        s.overLimit = true;
        for (int c = 0; c < kColumnCount; ++c) {
            const int* col = g.Column(c);
            for (int i = 0; i < g.height[c]; ++i) {
                s.maxNumber = std::max(s.maxNumber, col[i]);
                if (col[i] > kMaxValue) {
                    s.markIndex[c] = i;
                    break;
                }
            }
        }
        return;
    }
    s.maxNumber = highest;
    if (s.whole && !pairs) return;

    // Weights: the number of equal neighbours.
    const auto weigh = [&](int k) {
        const int n = cells[k];
        const int w = n > 0 ? (cells[k - 1] == n) + (cells[k + 1] == n) + (cells[k - stride] == n) +
                                  (cells[k + stride] == n)
                            : 0;
        s.weight[k] = w;
        s.action[k] = Action::Rest;
        s.dir[k] = Dir::None;
        if (w > 0) s.changeList.push_back(k);
    };
    if (s.whole) {
        for (int c = 0; c < kColumnCount; ++c) {
            const int first = g.Cell(c, 0);
            for (int k = first; k < first + g.height[c]; ++k) weigh(k);
        }
    } else {
        // Only the dirty bricks and their equal neighbours can weigh anything. Cell numbers
        // grow in walk order (column by column, top down), so sorted they are the walk.
        auto& cand = s.candidates;
        cand.clear();
        NewStamp(s);
        const auto note = [&](int k) {
            if (s.marks[k] == s.stamp) return;
            s.marks[k] = s.stamp;
            cand.push_back(k);
        };
        const int offsets[4] = {-stride, -1, 1, stride};
        for (const int d : s.dirty) {
            const int n = cells[d];
            if (n <= 0) continue;
            note(d);
            for (const int o : offsets)
                if (cells[d + o] == n) note(d + o);
        }
        std::sort(cand.begin(), cand.end());
        for (const int k : cand) weigh(k);
    }
    if (s.changeList.empty()) return;

    // Decisions, in walk order. Weights are read as they stand, so a centre decided earlier
    // in this walk is seen with its chain count already added.
    for (const int k : s.changeList) {
        const int n = cells[k];  // above 0: the brick has an equal neighbour
        const int w = s.weight[k];

        // Best neighbour, looked at left, right, down, up; a tie goes to the later one.
        int m = 0;
        Dir d = Dir::None;
        const auto consider = [&](int nk, Dir dir) {
            if (cells[nk] != n) return;
            const int nw = s.weight[nk];
            if (nw >= m) d = dir;
            m = std::max(m, nw);
        };
        consider(k - stride, Dir::Left);
        consider(k + stride, Dir::Right);
        consider(k + 1, Dir::Down);
        consider(k - 1, Dir::Up);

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
                    centre = g.ColumnOf(k) >= lastColumn;
                    break;  // nearer the last shot stays
                case Dir::Left:
                    centre = g.ColumnOf(k) <= lastColumn;
                    break;
                default:
                    centre = false;
                    break;
            }
        }

        if (centre) {
            if (m >= 2) {
                NewStamp(s);
                s.marks[k] = s.stamp;
                s.weight[k] += Chain(g, s, k);
            }
            s.action[k] = Action::Centre;
            ++s.centres;
        } else {
            s.action[k] = Action::Move;
            s.dir[k] = d;
        }
    }
}

// Lays out the columns that `columnAt(c)` gives as (data, size), with room for `spareRows`
// more bricks below the tallest.
template <class ColumnAt>
void Layout(Grid& g, int spareRows, ColumnAt columnAt) {
    int tallest = 0;
    for (int c = 0; c < kColumnCount; ++c) tallest = std::max(tallest, columnAt(c).second);
    const int need = tallest + std::max(spareRows, 0) + 2;
    if (need > g.stride) g.stride = need;
    const size_t size = static_cast<size_t>(kColumnCount + 2) * g.stride;
    if (g.cells.size() != size) g.cells.resize(size);
    std::fill(g.cells.begin(), g.cells.end(), 0);
    for (int c = 0; c < kColumnCount; ++c) {
        const auto [data, n] = columnAt(c);
        std::copy(data, data + n, g.Column(c));
        g.height[c] = n;
    }
}

}  // namespace

int Grid::Tallest() const {
    int h = 0;
    for (const int n : height) h = std::max(h, n);
    return h;
}

void Grid::Load(const Board& board, int spareRows) {
    Layout(*this, spareRows, [&](int c) {
        return std::pair<const int*, int>{board[c].data(), static_cast<int>(board[c].size())};
    });
}

void Grid::Store(Board& board) const {
    for (int c = 0; c < kColumnCount; ++c) board[c].assign(Column(c), Column(c) + height[c]);
}

void Grid::Push(int column, int number) {
    if (height[column] + 3 > stride) {
        // No empty cell would be left below the new brick: lay out again, taller.
        const Grid old = *this;
        Layout(*this, kGrowRows, [&](int c) {
            return std::pair<const int*, int>{old.Column(c), old.height[c]};
        });
    }
    Column(column)[height[column]++] = number;
}

void GridState::Load(const SimState& s, int spareRows) {
    board.Load(s.board, spareRows);
    downValue = s.downValue;
    score = s.score;
    produced = s.produced;
    settled = false;
    highest = 0;
}

bool GridState::CheckSettled() {
    // The sweep a whole pass starts with.
    int top = 0;
    int pairs = 0;
    for (int c = 0; c < kColumnCount; ++c) {
        const int* col = board.Column(c);
        const int* right = col + board.stride;
        for (int i = 0; i < board.height[c]; ++i) {
            const int n = col[i];
            top = std::max(top, n);
            pairs |= (n > 0) & ((n == col[i + 1]) | (n == right[i]));
        }
    }
    settled = top <= kMaxValue && !pairs;
    highest = settled ? top : 0;
    return settled;
}

void GridState::Store(SimState& s) const {
    board.Store(s.board);
    s.downValue = downValue;
    s.score = score;
    s.produced = produced;
}

int ValueIndex(int number) {
    if (number < 2 || number > kMaxValue || (number & (number - 1)) != 0) return -1;
    return std::countr_zero(static_cast<unsigned>(number)) - 1;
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
    const Grid& g = plan.grid;
    PassScratch& s = plan.scratch;
    plan.grid.Load(board, 0);
    s.whole = true;
    Pass(g, s, lastColumn);

    plan.maxNumber = s.maxNumber;
    plan.overLimit = s.overLimit;
    plan.markIndex = s.markIndex;
    plan.centres = s.centres;
    plan.changeList.clear();
    for (int c = 0; c < kColumnCount; ++c) plan.bricks[c].assign(board[c].size(), BrickPlan{});
    for (const int k : s.changeList) {
        const int c = g.ColumnOf(k);
        const int i = k - g.Cell(c, 0);
        plan.changeList.push_back({c, i});
        plan.bricks[c][i] = {s.weight[k], s.action[k], s.dir[k]};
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
    Grid g;
    g.Load(board, 0);
    PassScratch s;
    Prepare(g, s);
    for (int c = 0; c < kColumnCount; ++c)
        for (size_t i = 0; i < board[c].size(); ++i)
            s.weight[g.Cell(c, static_cast<int>(i))] = bricks[c][i].weight;
    NewStamp(s);
    for (const Slot slot : {centre, self, ignore})
        if (onBoard(slot)) s.marks[g.Cell(slot.column, slot.index)] = s.stamp;
    return Chain(g, s, g.Cell(self.column, self.index));
}

ShotOutcome SimulateShot(GridState& state, int column, int value, const ShotParams& params,
                         PassScratch& s) {
    ShotOutcome out;
    if (column < 0 || column >= kColumnCount) return out;
    Grid& g = state.board;
    const bool alone = LandsAlone(state, column, value);
    g.Push(column, value);
    out.animSeconds = kFlightSeconds;
    state.downValue = std::max(0.0f, state.downValue - params.hitValue);
    if (alone) {
        // The first pass would find nothing: the shot is over.
        state.highest = std::max(state.highest, value);
        out.maxNumber = state.highest;
        return out;
    }

    // A settled board has no equal neighbours but those of the new brick.
    s.whole = !state.settled;
    if (state.settled) {
        s.dirty.assign(1, g.Cell(column, g.height[column] - 1));
        s.highest = std::max(state.highest, value);
    }
    for (;;) {
        Pass(g, s, column);
        if (s.overLimit) {
            // Bonus clear-out: everything but the markers sinks away.
            float longest = 0.5f;
            for (int c = 0; c < kColumnCount; ++c) {
                int* col = g.Column(c);
                if (s.markIndex[c] >= 0) col[s.markIndex[c]] = kBonusMarker;
                int keep = 0;
                for (int i = 0; i < g.height[c]; ++i) {
                    if (col[i] > 0) {
                        longest = std::max(longest, i * 0.1f + 0.5f);
                        continue;
                    }
                    col[keep++] = col[i];
                }
                std::fill(col + keep, col + g.height[c], 0);
                g.height[c] = keep;
            }
            state.downValue = 0;
            out.bonus = true;
            ++out.passes;
            out.animSeconds += 0.2f + longest + 0.2f + 0.5f;
            s.whole = true;
            continue;
        }
        if (s.changeList.empty()) {
            out.maxNumber = s.maxNumber;
            state.settled = true;
            state.highest = s.maxNumber;
            break;
        }
        ++out.passes;
        out.animSeconds += 1.0f;  // one move, then the closing-up
        // Every two equal neighbours the pass found had a mover (now gone) or a centre (now
        // grown); any pair left over involves a brick that grew or moved up. Those are the
        // next pass's dirty cells.
        s.whole = false;
        s.dirty.clear();
        // The highest number after the pass. A brick that stays keeps its number or grows, so
        // unless a brick moved away held the highest one before the pass, it is that one or a
        // grown centre, and the columns the pass left alone need no look.
        int highest = s.maxNumber;
        int movedAway = 0;
        // Only a column with a centre or a mover changes.
        unsigned touched = 0;
        for (const int k : s.changeList) touched |= 1u << g.ColumnOf(k);
        for (int c = 0; c < kColumnCount; ++c) {
            if (!(touched >> c & 1u)) continue;
            const int first = g.Cell(c, 0);
            int* col = g.Column(c);
            int keep = 0;
            for (int i = 0; i < g.height[c]; ++i) {
                const Action a = s.action[first + i];
                if (a == Action::Move) {
                    movedAway = std::max(movedAway, col[i]);
                    continue;
                }
                int n = col[i];
                if (a == Action::Centre || keep != i) s.dirty.push_back(first + keep);
                if (a == Action::Centre) {
                    const int grown = AppliedNumber(n, s.weight[first + i]);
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
                highest = std::max(highest, n);
                col[keep++] = n;
            }
            std::fill(col + keep, col + g.height[c], 0);
            g.height[c] = keep;
        }
        if (movedAway >= s.maxNumber) {
            highest = 0;
            for (int c = 0; c < kColumnCount; ++c) {
                const int* col = g.Column(c);
                for (int i = 0; i < g.height[c]; ++i) highest = std::max(highest, col[i]);
            }
        }
        s.highest = highest;
        for (const int k : s.changeList) s.action[k] = Action::Rest;
    }
    return out;
}

ShotOutcome SimulateShot(SimState& state, int column, int value, const ShotParams& params) {
    if (column < 0 || column >= kColumnCount) return {};
    thread_local GridState grid;
    thread_local PassScratch scratch;
    grid.Load(state);
    const ShotOutcome out = SimulateShot(grid, column, value, params, scratch);
    grid.Store(state);
    return out;
}

}  // namespace MergeRules
