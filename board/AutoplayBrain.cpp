// The autoplayer's choice of column. See board/AutoplayBrain.h.
#include <algorithm>
#include <bit>
#include <cmath>

#include "board/AutoplayBrain.h"
#include "board/Missiontype.h"

namespace {

using MergeRules::GridState;
using MergeRules::SimState;

constexpr double kLost = -1e9;
constexpr double kWin = 1e8;

// The brain reads boards in two layouts: the view's columns of numbers, and the grids its
// simulations work on. Both are looked at through the same two calls, so that every rule of
// the heuristic is written once.
struct Columns {
    const MergeRules::Board& b;
    int height(int c) const { return static_cast<int>(b[c].size()); }
    const int* column(int c) const { return b[c].data(); }
};
struct GridColumns {
    const MergeRules::Grid& g;
    int height(int c) const { return g.height[c]; }
    const int* column(int c) const { return g.Column(c); }
    // Also below a column's bricks, down to the row under the tallest: empty cells hold 0.
    int at(int c, int i) const { return g.Column(c)[i]; }
};

int Log2(int n) {
    return n > 0 ? std::bit_width(static_cast<unsigned>(n)) - 1 : 0;
}

// The terms of Evaluate (see ForEachTerm).
//
// A small brick held above a bigger one is buried, and costs by how many doublings it is below.
int BuriedTerm(int above, int below) {
    return above > 0 && below > 0 && above < below ? -(Log2(below) - Log2(above)) * 20 : 0;
}
// A marker is dead weight wherever it is (but as the last brick of its column).
int MarkerTerm(int number) {
    return number < 0 ? -30 : 0;
}
// Side by side at the same index, one the double of the other: a chain waiting to happen.
int PairTerm(int l, int r) {
    return l > 0 && r > 0 && (l == 2 * r || r == 2 * l) ? 6 : 0;
}

template <class B>
int CountOnBoard(const B& b, int number) {
    int n = 0;
    for (int c = 0; c < MergeRules::kColumnCount; ++c) {
        const int* col = b.column(c);
        for (int i = 0; i < b.height(c); ++i) n += col[i] == number;
    }
    return n;
}

// The largest number on the board below `limit`, or 0.
template <class B>
int LargestBelow(const B& b, int limit) {
    int best = 0;
    for (int c = 0; c < MergeRules::kColumnCount; ++c) {
        const int* col = b.column(c);
        for (int i = 0; i < b.height(c); ++i)
            if (col[i] < limit && col[i] > best) best = col[i];
    }
    return best;
}

template <class B>
int Tallest(const B& b) {
    int h = 0;
    for (int c = 0; c < MergeRules::kColumnCount; ++c) h = std::max(h, b.height(c));
    return h;
}

// How close a brick of `have` is to a wanted `want`, 0..1 on a doubling scale.
double Closeness(int have, int want) {
    if (have <= 0 || want <= 1) return 0;
    const double r = static_cast<double>(Log2(have)) / Log2(want);
    return r * r * r;
}

template <class B>
bool MissionMetOn(const B& b, const std::array<int, MergeRules::kValueCount>& produced,
                  const AutoplayMission& m) {
    if (m.type == 0) return false;
    switch (static_cast<Missiontype>(m.type)) {
        case Missiontype::Position:
            for (const auto& [slot, number] : m.pairs) {
                if (number == 0) continue;
                if (slot < 0) return false;  // no such slot: never met
                const int column = slot % 5;
                const int idx = slot / 5;
                if (b.height(column) <= idx || b.column(column)[idx] != number) return false;
            }
            return true;
        case Missiontype::Mergenum:
            for (const auto& [number, count] : m.pairs) {
                const int k = MergeRules::ValueIndex(number);
                if (k < 0) continue;  // the game only tests the numbers 2..8192
                if (produced[k] < count) return false;
            }
            return true;
        case Missiontype::Existnum:
            for (const auto& [number, count] : m.pairs) {
                if (MergeRules::ValueIndex(number) < 0) continue;
                if (CountOnBoard(b, number) < count) return false;
            }
            return true;
    }
    // Any other kind is met at once, as the game's own test has it.
    return true;
}

template <class B>
double MissionProgressOn(const B& b, const std::array<int, MergeRules::kValueCount>& produced,
                         const AutoplayMission& m) {
    if (m.type == 0 || m.pairs.empty()) return 0;
    double sum = 0;
    int parts = 0;
    for (const auto& [first, second] : m.pairs) {
        switch (static_cast<Missiontype>(m.type)) {
            case Missiontype::Position: {
                if (second == 0) continue;
                ++parts;
                if (first < 0) continue;  // no such slot: no progress
                const int column = first % 5;
                const size_t idx = static_cast<size_t>(first / 5);
                const size_t height = static_cast<size_t>(b.height(column));
                if (height <= idx) {
                    // The slot must first be reached: every brick above it counts a little.
                    sum += 0.1 * static_cast<double>(height) / (idx + 1);
                } else if (const int have = b.column(column)[idx]; have == second) {
                    sum += 1;
                } else if (have > 0 && have < second) {
                    sum += 0.6 * Closeness(have, second);
                }
                break;
            }
            case Missiontype::Mergenum: {
                const int k = MergeRules::ValueIndex(first);
                if (k < 0 || second <= 0) continue;
                ++parts;
                const int done = std::min(produced[k], second);
                if (done >= second) {
                    sum += 1;
                } else {
                    // The next one is made from the biggest brick still below the target.
                    const double partial = Closeness(LargestBelow(b, first), first);
                    sum += (done + 0.6 * partial) / second;
                }
                break;
            }
            case Missiontype::Existnum: {
                if (MergeRules::ValueIndex(first) < 0 || second <= 0) continue;
                ++parts;
                const int have = std::min(CountOnBoard(b, first), second);
                if (have >= second) {
                    sum += 1;
                } else {
                    const int halves = CountOnBoard(b, first / 2);
                    const double partial =
                        halves > 0 ? 0.5 : 0.6 * Closeness(LargestBelow(b, first), first);
                    sum += (have + partial) / second;
                }
                break;
            }
        }
    }
    return parts > 0 ? sum / parts : 0;
}

bool LostAt(int tallest, float downValue, float extraSink) {
    return downValue + extraSink + AutoplayBrain::kBrickSize * static_cast<float>(tallest) >=
           AutoplayBrain::kFailDepth;
}

template <class B>
bool LostOn(const B& b, float downValue, float extraSink) {
    return LostAt(Tallest(b), downValue, extraSink);
}

// Evaluate's value is the room left, less the danger-zone cost, then a run of whole-number
// terms (column heights, buried bricks, markers, pairs), then the mission's share. The terms,
// in the order they are added, each given to `add` (some are 0).
template <class B, class F>
void ForEachTerm(const B& b, F&& add) {
    for (int c = 0; c < MergeRules::kColumnCount; ++c) {
        const int* col = b.column(c);
        const int height = b.height(c);
        add(-4 * height * height);
        for (int i = 0; i + 1 < height; ++i) {
            add(BuriedTerm(col[i], col[i + 1]));
            add(MarkerTerm(col[i]));
        }
        if (c + 1 < MergeRules::kColumnCount) {
            const int* right = b.column(c + 1);
            const int n = std::min(height, b.height(c + 1));
            for (int i = 0; i < n; ++i) add(PairTerm(col[i], right[i]));
        }
    }
}

struct TermSum {
    int64_t sum = 0;
    int64_t magnitude = 0;  // the sum of the terms' absolute values

    void Add(int term) {
        sum += term;
        magnitude += term < 0 ? -term : term;
    }
    // Takes back a term that Add put in.
    void Remove(int term) {
        sum -= term;
        magnitude -= term < 0 ? -term : term;
    }
};

template <class B>
TermSum SumTerms(const B& b) {
    TermSum t;
    ForEachTerm(b, [&](int term) { t.Add(term); });
    return t;
}

// Whether adding the terms to `v` one at a time gives exactly v + their sum. It does when v is
// a multiple of 2^-30 and |v| plus the terms' magnitude stays below 2^22: every partial sum is
// then a multiple of 2^-30 below 2^23, which a double holds exactly, so no step rounds. The
// room is such a number unless the danger-zone cost (or a sink below 2^-7) brought in
// finer bits.
bool AddsExactly(double v, int64_t magnitude) {
    if (!(std::fabs(v) + static_cast<double>(magnitude) < 0x1p22)) return false;
    const double scaled = v * 0x1p30;  // exact: a power of two, far from overflow
    return scaled == static_cast<double>(static_cast<int64_t>(scaled));
}

constexpr double kDangerZone = 2 * AutoplayBrain::kBrickSize;

// Evaluate from its parts: the tallest column, the sink, `addTerms(v)` that adds the board's
// terms to v, and the mission progress (a callable, asked only for a board that is not lost).
template <class AddTerms, class Progress>
double ValueOf(int tallest, float downValue, float sink, AddTerms&& addTerms, Progress&& progress) {
    const double room = AutoplayBrain::kFailDepth -
                        AutoplayBrain::kBrickSize * static_cast<double>(tallest) -
                        (downValue + sink);
    if (room <= 0) return kLost + room;

    double v = room;
    if (room < kDangerZone) v -= (kDangerZone - room) * (kDangerZone - room) * 0.05;
    addTerms(v);
    v += 2000 * progress();
    return v;
}

template <class B>
double EvaluateOn(const B& b, float downValue,
                  const std::array<int, MergeRules::kValueCount>& produced,
                  const AutoplayView& view, float sinkDuringShot) {
    return ValueOf(
        Tallest(b), downValue, sinkDuringShot,
        [&](double& v) {
            // Adding 0 would leave v as it is but for the sign of a zero; it is not added.
            ForEachTerm(b, [&](int term) {
                if (term != 0) v += term;
            });
        },
        [&] { return MissionProgressOn(b, produced, view.mission); });
}

// The board a shortcut knows a shot leaves: the grid with one or two of its columns laid
// anew (a column's bricks are never more than the fail line leaves room for).
struct ChangedColumns {
    static constexpr int kMostBricks = 32;
    explicit ChangedColumns(const MergeRules::Grid& grid) : g(grid) {}
    const MergeRules::Grid& g;
    int which[2] = {-1, -1};
    int heights[2] = {0, 0};
    int cells[2][kMostBricks];

    int height(int c) const {
        return c == which[0] ? heights[0] : c == which[1] ? heights[1] : g.height[c];
    }
    const int* column(int c) const {
        return c == which[0] ? cells[0] : c == which[1] ? cells[1] : g.Column(c);
    }
    // Column `c` cut or grown to `height` bricks (its own up to there), to be written into.
    int* Lay(int slot, int c, int height) {
        which[slot] = c;
        heights[slot] = height;
        std::copy(g.Column(c), g.Column(c) + std::min(height, g.height[c]), cells[slot]);
        return cells[slot];
    }
};

// Most answers to the next draw land a brick next to no equal one on a settled board: the
// board then only gains that brick, and the answer's value follows from the sum of the
// board's terms and the few that the brick changes, without playing the shot or walking the
// board. Many of the others land under an equal brick and beside none, and the double they
// make touches no equal brick either: the pair becomes that double in the upper brick's cell
// in one pass, the column as high as before, and the value follows the same way. So do those
// that land beside an equal brick that is the last of its column, and beside nothing else
// equal: the new brick takes the double and the other column is one brick shorter. Most of
// the rest merge two bricks a pass, and are played pass by pass on a copy of the cells and
// weighed whole (MergesInPairs). Only without a mission (its progress would need the board
// walked). Where the sum does not add exactly (AddsExactly), the board the shot leaves is
// walked as Value walks it, without playing the shot.
class Shortcut {
public:
    Shortcut(const GridState& from, const AutoplayView& view)
        : from_(from),
          board_{from.board},
          on_(view.mission.type == 0 && from.settled),
          tallest_(Tallest(board_)),
          terms_(on_ ? SumTerms(board_) : TermSum{}),
          // As SimulateShot and Play have them for a shot that only flies.
          downValue_(std::max(0.0f, from.downValue - view.params.hitValue)),
          sink_(MergeRules::kFlightSeconds * view.downSpeed * 6),
          // The flight, then one move and its closing-up, as SimulateShot counts them.
          mergeSink_((MergeRules::kFlightSeconds + 1.0f) * view.downSpeed * 6),
          combineValue_(view.params.combineValue),
          downSpeed_(view.downSpeed) {}

    // The value of shooting `number` into `column`, as Play and Value would give it.
    bool Value(int column, int number, double& value) const {
        if (!on_ || column < 0 || column >= MergeRules::kColumnCount) return false;
        if (!MergeRules::LandsAlone(from_, column, number))
            return MergesUp(column, number, value) || MergesAcross(column, number, value) ||
                   MergesInPairs(column, number, value);
        const int h = board_.height(column);
        TermSum t = terms_;
        t.Add(-4 * (2 * h + 1));  // the column's height term, 4h^2, becomes 4(h+1)^2
        if (h > 0) {
            // The brick above it is no longer the last of its column.
            const int above = board_.at(column, h - 1);
            t.Add(BuriedTerm(above, number));
            t.Add(MarkerTerm(above));
        }
        // Beside it: 0 where the neighbouring column is not as deep, which pairs with nothing.
        if (column > 0) t.Add(PairTerm(board_.at(column - 1, h), number));
        if (column + 1 < MergeRules::kColumnCount)
            t.Add(PairTerm(number, board_.at(column + 1, h)));
        if (h + 1 > ChangedColumns::kMostBricks) return false;
        const auto lay = [&] {
            ChangedColumns b{from_.board};
            b.Lay(0, column, h + 1)[h] = number;
            return b;
        };
        return Weigh(t, std::max(tallest_, h + 1), downValue_, sink_, lay, value);
    }

private:
    // The value of the board a shortcut found, from its terms `t`, or by walking it as
    // `lay` lays it out where they do not add exactly.
    template <class Lay>
    static bool Weigh(const TermSum& t, int tallest, float downValue, float sink, Lay&& lay,
                      double& value) {
        return Valued(
            tallest, downValue, sink,
            [&](double& v) {
                if (AddsExactly(v, t.magnitude)) {
                    v += static_cast<double>(t.sum);
                    return;
                }
                AddTerms(lay(), v);
            },
            value);
    }

    // The value of a board with no mission (never won, and no progress), its terms added to
    // `v` by `terms`.
    template <class Terms>
    static bool Valued(int tallest, float downValue, float sink, Terms&& terms, double& value) {
        if (LostAt(tallest, downValue, sink)) {
            value = kLost;
            return true;
        }
        value = ValueOf(tallest, downValue, sink, terms, [] { return 0.0; });
        return true;
    }

    // The board's terms, walked, added to `v`.
    template <class B>
    static void AddTerms(const B& b, double& v) {
        ForEachTerm(b, [&](int term) {
            if (term != 0) v += term;
        });
    }

    // The shot merges with the brick above it alone (see the class): its value, or false.
    bool MergesUp(int column, int number, double& value) const {
        // A double beyond the highest number would start the bonus clear-out.
        if (number <= 0 || number > MergeRules::kMaxValue / 2) return false;
        const MergeRules::Grid& g = from_.board;
        const int h = g.height[column];
        if (h == 0) return false;
        const int s = g.stride;
        // The landing cell and the upper brick's; cells off the board's bricks hold 0.
        const int* slot = g.Column(column) + h;
        const int* up = slot - 1;
        if (*up != number || slot[-s] == number || slot[s] == number) return false;
        // On a settled board nothing else next to the upper brick is equal to it; the double
        // must find nothing equal next to it either, or a second pass would follow.
        const int grown = 2 * number;
        if (up[-s] == grown || up[s] == grown) return false;
        if (up[-1] == grown) return MergesUpAgain(column, number, value);

        // Only the upper cell's number changes: its terms with the brick above it (it stays
        // the last of its column) and with the bricks beside it.
        TermSum t = terms_;
        t.Remove(BuriedTerm(up[-1], number));
        t.Add(BuriedTerm(up[-1], grown));
        t.Remove(PairTerm(up[-s], number));
        t.Add(PairTerm(up[-s], grown));
        t.Remove(PairTerm(number, up[s]));
        t.Add(PairTerm(grown, up[s]));
        const float downValue =
            std::max(0.0f, downValue_ - MergeRules::MergePushBack(grown, combineValue_));
        if (h > ChangedColumns::kMostBricks) return false;
        const auto lay = [&] {
            ChangedColumns b{g};
            b.Lay(0, column, h)[h - 1] = grown;
            return b;
        };
        return Weigh(t, tallest_, downValue, mergeSink_, lay, value);
    }

    // As MergesUp, where the double lands under a brick of its own number and beside none,
    // and so on up the column: every pass merges the last two bricks, until a number finds
    // nothing equal above it or beside it. The column's own terms and its pairs with the
    // columns beside it are worked out again.
    bool MergesUpAgain(int column, int number, double& value) const {
        const MergeRules::Grid& g = from_.board;
        const int h = g.height[column];
        const int s = g.stride;
        const int* col = g.Column(column);
        float downValue = downValue_;
        float seconds = MergeRules::kFlightSeconds;
        int top = h - 1;  // the upper brick of the pair that merges next
        int n = number;
        for (;;) {
            const int grown = 2 * n;
            if (grown > MergeRules::kMaxValue) return false;
            downValue = std::max(0.0f, downValue - MergeRules::MergePushBack(grown, combineValue_));
            seconds += 1.0f;  // one move, then the closing-up
            n = grown;
            // `top` holds n now and is the column's last brick; what is next to it is as the
            // settled board had it.
            if (col[top - s] == n || col[top + s] == n) return false;
            if (top == 0 || col[top - 1] != n) break;
            --top;
        }
        const float sink = seconds * downSpeed_ * 6;

        // The column ends at `top`, which holds n.
        const int height = top + 1;
        const TermSum before = ColumnTerms(g, column, h, col[h - 1]);
        const TermSum after = ColumnTerms(g, column, height, n);
        TermSum t = terms_;
        t.sum += after.sum - before.sum;
        t.magnitude += after.magnitude - before.magnitude;
        int tallest = height;
        for (int c = 0; c < MergeRules::kColumnCount; ++c)
            if (c != column) tallest = std::max(tallest, g.height[c]);
        if (height > ChangedColumns::kMostBricks) return false;
        const auto lay = [&] {
            ChangedColumns b{g};
            b.Lay(0, column, height)[top] = n;
            return b;
        };
        return Weigh(t, tallest, downValue, sink, lay, value);
    }

    // The terms ForEachTerm gives for `column` and its pairs with the columns beside it, the
    // column cut to `height` bricks and its last one holding `last`.
    static TermSum ColumnTerms(const MergeRules::Grid& g, int column, int height, int last) {
        const int* col = g.Column(column);
        const auto at = [&](int i) { return i == height - 1 ? last : col[i]; };
        TermSum t;
        t.Add(-4 * height * height);
        for (int i = 0; i + 1 < height; ++i) {
            t.Add(BuriedTerm(col[i], at(i + 1)));
            t.Add(MarkerTerm(col[i]));
        }
        if (column > 0) {
            const int* left = g.Column(column - 1);
            const int n = std::min(height, g.height[column - 1]);
            for (int i = 0; i < n; ++i) t.Add(PairTerm(left[i], at(i)));
        }
        if (column + 1 < MergeRules::kColumnCount) {
            const int* right = g.Column(column + 1);
            const int n = std::min(height, g.height[column + 1]);
            for (int i = 0; i < n; ++i) t.Add(PairTerm(at(i), right[i]));
        }
        return t;
    }

    // The shot merges with the last brick of a column beside it alone (see the class): its
    // value, or false.
    bool MergesAcross(int column, int number, double& value) const {
        if (number <= 0 || number > MergeRules::kMaxValue / 2) return false;
        const MergeRules::Grid& g = from_.board;
        const int h = g.height[column];
        const int s = g.stride;
        const int* slot = g.Column(column) + h;
        if (slot[-1] == number) return false;
        // The equal brick's side, and the other one's.
        int side;
        if (slot[-s] == number && slot[s] != number)
            side = -1;
        else if (slot[s] == number && slot[-s] != number)
            side = 1;
        else
            return false;
        const int other = column + side;
        if (g.height[other] != h + 1) return false;
        // The new brick is the centre (the one nearer the last shot stays) and the double in
        // its cell must find nothing equal next to it: the cell above and the far side's (the
        // near side's cell is empty now).
        const int grown = 2 * number;
        if (slot[-1] == grown || slot[-side * s] == grown) return false;

        TermSum t = terms_;
        // The shot's column: one brick taller, its old last brick now above the double.
        t.Add(-4 * (2 * h + 1));
        if (h > 0) {
            t.Add(BuriedTerm(slot[-1], grown));
            t.Add(MarkerTerm(slot[-1]));
        }
        // The double beside the far side's brick at the same index.
        t.Add(PairTerm(grown, slot[-side * s]));
        // The other column: one brick shorter, the brick above the one that left now its last.
        const int* gone = slot + side * s;
        t.Remove(-4 * (h + 1) * (h + 1));
        t.Add(-4 * h * h);
        if (h > 0) {
            t.Remove(BuriedTerm(gone[-1], number));
            t.Remove(MarkerTerm(gone[-1]));
        }
        t.Remove(PairTerm(number, gone[side * s]));
        // Every column is as high as before but these two, which swapped heights: the
        // tallest stays.
        const float downValue =
            std::max(0.0f, downValue_ - MergeRules::MergePushBack(grown, combineValue_));
        if (h + 1 > ChangedColumns::kMostBricks) return false;
        const auto lay = [&] {
            ChangedColumns b{g};
            b.Lay(0, column, h + 1)[h] = grown;
            b.Lay(1, other, h);
            return b;
        };
        return Weigh(t, tallest_, downValue, mergeSink_, lay, value);
    }

    // Any other answer whose every pass merges two bricks alone, the one that grew last and
    // one equal to it above, below or beside it, where the one that moves away is the last of
    // its column (nothing closes up behind it): played here pass by pass on a copy of the
    // board's cells and weighed whole, as Value weighs the played board. On the settled board
    // only the brick that grew can have an equal neighbour, and that neighbour has no other,
    // so each pass is that pair's alone: the upper brick of two stays, and of two side by side
    // the one nearer the shot's column.
    bool MergesInPairs(int column, int number, double& value) const {
        if (number <= 0 || number > MergeRules::kMaxValue) return false;
        const MergeRules::Grid& g = from_.board;
        const int s = g.stride;
        const int size = (MergeRules::kColumnCount + 2) * s;
        // The landing cell, and one below it, inside the column.
        if (size > kMostCells || g.height[column] + 3 > s) return false;
        struct Cells {
            int cells[kMostCells];
            std::array<int, MergeRules::kColumnCount> heights;
            int stride;
            int height(int c) const { return heights[c]; }
            const int* column(int c) const { return cells + (c + 1) * stride + 1; }
        } b;
        std::copy_n(g.cells.data(), size, b.cells);
        b.heights = g.height;
        b.stride = s;
        const auto columnOf = [s](int cell) { return cell / s - 1; };

        int p = (column + 1) * s + 1 + b.heights[column]++;
        b.cells[p] = number;
        int n = number;
        float downValue = downValue_;
        float seconds = MergeRules::kFlightSeconds;
        for (;;) {
            int q = -1;
            int equal = 0;
            for (const int o : {-s, -1, 1, s})
                if (b.cells[p + o] == n) q = p + o, ++equal;
            if (equal == 0) break;
            if (equal > 1) return false;
            int centre = std::min(p, q);
            int mover = std::max(p, q);
            if (mover - centre == s && columnOf(centre) < column) std::swap(centre, mover);
            const int from = columnOf(mover);
            if (mover - ((from + 1) * s + 1) != b.heights[from] - 1) return false;
            const int grown = 2 * n;
            if (grown > MergeRules::kMaxValue) return false;
            b.cells[mover] = 0;
            --b.heights[from];
            b.cells[centre] = grown;
            downValue = std::max(0.0f, downValue - MergeRules::MergePushBack(grown, combineValue_));
            seconds += 1.0f;  // one move, then the closing-up
            n = grown;
            p = centre;
        }
        const float sink = seconds * downSpeed_ * 6;
        return Valued(
            Tallest(b), downValue, sink, [&](double& v) { AddTerms(b, v); }, value);
    }

    // Cells of the largest board MergesInPairs copies.
    static constexpr int kMostCells = (MergeRules::kColumnCount + 2) * 40;

    const GridState& from_;
    GridColumns board_;
    bool on_;
    int tallest_;
    TermSum terms_;
    float downValue_;
    float sink_;
    float mergeSink_;
    float combineValue_;
    float downSpeed_;
};

}  // namespace

bool AutoplayBrain::MissionMet(const SimState& s, const AutoplayMission& m) {
    return MissionMetOn(Columns{s.board}, s.produced, m);
}

double AutoplayBrain::MissionProgress(const SimState& s, const AutoplayMission& m) {
    return MissionProgressOn(Columns{s.board}, s.produced, m);
}

double AutoplayBrain::Evaluate(const SimState& s, const AutoplayView& view,
                               float sinkDuringShot) const {
    return EvaluateOn(Columns{s.board}, s.downValue, s.produced, view, sinkDuringShot);
}

void AutoplayBrain::Play(const GridState& from, int column, int value, const AutoplayView& view,
                         Outcome& out) {
    out.state = from;
    const MergeRules::ShotOutcome shot =
        MergeRules::SimulateShot(out.state, column, value, view.params, scratch_);
    out.sink = shot.animSeconds * view.downSpeed * 6;
    const GridColumns board{out.state.board};
    out.wins = MissionMetOn(board, out.state.produced, view.mission);
    // The win test runs before the loss test, so a winning shot wins even at the line.
    out.lost = !out.wins && LostOn(board, out.state.downValue, out.sink);
}

double AutoplayBrain::Value(const Outcome& o, const AutoplayView& view) const {
    return EvaluateOn(GridColumns{o.state.board}, o.state.downValue, o.state.produced, view,
                      o.sink);
}

AutoplayBrain::Choice AutoplayBrain::Choose(const AutoplayView& view) {
    Choice best;
    best.value = -1e300;
    // A sum of weights: an edited table's may pass what an int holds.
    double drawTotal = 0;
    for (const auto& d : view.draws)
        if (d.Per > 0 && d.Value <= MergeRules::kMaxValue) drawTotal += d.Per;

    // Room for the two shots looked at, so that no simulation has to re-lay out its board.
    root_.Load(view.state, 2);
    // The board on screen between shots is settled: its shots then look at the new brick only.
    root_.CheckSettled();
    Outcome& first = first_;
    Outcome& second = second_;
    bool allLose = true;
    for (int c = 0; c < MergeRules::kColumnCount; ++c) {
        Play(root_, c, view.next, view, first);
        double value;
        if (first.wins) {
            value = kWin - static_cast<size_t>(first.state.board.height[c]);
        } else if (first.lost) {
            value = kLost;
        } else {
            allLose = false;
            const double now = Value(first, view);
            if (drawTotal <= 0) {
                value = now;
            } else {
                // One draw further: the best answer to each possible next number, weighted
                // by how often that number comes.
                double expected = 0;
                // Assigned, not constructed: the buffers are kept between shots.
                after_ = first.state;
                after_.downValue += first.sink;
                const GridState& after = after_;
                const Shortcut quick(after, view);
                for (const auto& d : view.draws) {
                    if (d.Per <= 0 || d.Value > MergeRules::kMaxValue) continue;
                    double answer = kLost;
                    for (int c2 = 0; c2 < MergeRules::kColumnCount; ++c2) {
                        double a;
                        if (!quick.Value(c2, d.Value, a)) {
                            Play(after, c2, d.Value, view, second);
                            a = second.wins ? kWin : second.lost ? kLost : Value(second, view);
                        }
                        answer = std::max(answer, a);
                    }
                    expected += answer * d.Per;
                }
                value = 0.3 * now + 0.7 * (expected / drawTotal);
            }
        }
        if (value > best.value) {
            best.value = value;
            best.column = c;
            best.wins = first.wins;
        }
    }
    best.loses = allLose && !best.wins;
    if (best.loses) {
        // Every column loses: take the lowest column, as a person would.
        size_t low = SIZE_MAX;
        for (int c = 0; c < MergeRules::kColumnCount; ++c) {
            if (view.state.board[c].size() < low) {
                low = view.state.board[c].size();
                best.column = c;
            }
        }
    }
    return best;
}
