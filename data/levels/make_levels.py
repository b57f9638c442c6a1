#!/usr/bin/env python3
"""Writes data/Json/Level.json, the hundred levels of level mode.

The table is generated so that the difficulty curve is one readable function rather than a
hundred hand-edited rows, and so that a change of the curve is one re-run:

    python3 data/levels/make_levels.py            # rewrites data/Json/Level.json
    python3 data/levels/make_levels.py --check    # fails if the file is not up to date
    python3 data/levels/make_levels.py --out FILE # writes elsewhere

Levels 1, 3 and 5 are written by hand: they carry the level tutorial, whose guided shots
(4, 4, 8 / 16, 16, 32 / 32, 32, 64 with the last into column 3) must merge on their boards
exactly as the tutorial explains. Every other level comes from the curve below, with a
fixed random seed so that the output never changes unless this file does.

See data/levels/README.md for the curve and docs/LEVELS.md for how the built-in player
fares on each level.
"""
import json
import random
import sys
from pathlib import Path

NUMBERS = [2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192]
POSITION, MERGENUM, EXISTNUM = 1, 2, 3
LEVELS = 100
OUT = Path(__file__).resolve().parent.parent / "Json" / "Level.json"


def row(level, speed, weights, picture, time, kind, detail, reward):
    r = {"Level": level, "Speedlevel": speed}
    for n in NUMBERS:
        r["N%d" % n] = weights.get(n, 0)
    r.update({"Picture": picture, "Time": time, "type": kind, "detail": detail,
              "Reward": reward})
    return r


def picture_of(columns):
    """Columns (lists from index 0 down) as the row-major Picture text: entry i belongs to
    column i mod 5, index i div 5; an empty entry adds nothing."""
    depth = max(len(c) for c in columns)
    entries = []
    for i in range(depth):
        for c in columns:
            entries.append(str(c[i]) if i < len(c) else "")
    while entries and entries[-1] == "":
        entries.pop()
    return ",".join(entries)


def position_detail(slots):
    """{(column, index): number} as the Position detail: entry k is slot (k mod 5, k div 5)."""
    last = max(i * 5 + c for (c, i) in slots)
    entries = [""] * (last + 1)
    for (c, i), n in slots.items():
        entries[i * 5 + c] = str(n)
    return ",".join(entries)


def settled(columns):
    """No two equal bricks side by side or one above the other: a starting board must not
    merge by itself at the first shot."""
    for c, col in enumerate(columns):
        for i, n in enumerate(col):
            if i + 1 < len(col) and col[i + 1] == n:
                return False
            if c + 1 < 5 and i < len(columns[c + 1]) and columns[c + 1][i] == n:
                return False
    return True


# --- the three tutorial levels ------------------------------------------------------------
#
# Level 1: the guided 4, 4, 8 go into column 2, which holds a 16 at the top. The two 4s make
# an 8, the 8 meets it and makes a 16, which meets the 16 above: a 32 at the top of column 2.
# The mission (make one 64) is not met by the tutorial, so the help tips always show.
#
# Level 3: column 2 holds a 64. 16 + 16 make a 32 under it, the guided 32 makes a 64 that
# joins the one above: a 128. The mission asks for two 128s on the board at once, so after
# the tutorial its progress reads 1 of 2, which is what the "must exist" explanation shows.
#
# Level 5: columns 2 and 3 are empty at the top. 32 + 32 make a 64 at (2, 0); the guided 64
# goes into column 3 beside it and, being in the column of the last shot, absorbs it: a 128
# at (3, 0), the very cell the position mission marks. The mission wants 256 there.
TUTORIAL = {
    1: dict(speed=1, weights={2: 100, 4: 100, 8: 60, 16: 20},
            columns=[[8, 2], [2], [16], [2], [8]], time=120,
            kind=MERGENUM, detail="64,1", reward=5),
    3: dict(speed=1, weights={4: 100, 8: 100, 16: 60, 32: 30},
            columns=[[4, 2], [8], [64], [2], [16, 4]], time=150,
            kind=EXISTNUM, detail="128,2", reward=8),
    5: dict(speed=1, weights={4: 80, 8: 100, 16: 80, 32: 50, 64: 10},
            columns=[[16, 2], [4], [], [], [8]], time=150,
            kind=POSITION, detail=position_detail({(3, 0): 256}), reward=10),
}


# --- the curve ----------------------------------------------------------------------------
#
# d runs from 0 (level 1) to 1 (level 100); p runs from 0 to 1 within each page of 25.
# Each page raises the sink speed one step. Within the table the draws widen, the starting
# boards fill with dead weight, and the work a mission asks for grows: "work" is the sum of
# the numbers the mission needs, counted in average draws. The first levels of a page ask
# for less work than the last of the page before, so that the new speed is felt alone.

def speed_of(level):
    return 1 + (level - 1) // 25


def curve(level):
    d = (level - 1) / (LEVELS - 1)
    page_pos = ((level - 1) % 25) / 24
    return d, page_pos


def weights_of(level, rng):
    d, page_pos = curve(level)
    # Highest number drawn: 16 at first, 128 at the end.
    top = 3 + min(3, int(d * 3.6 + page_pos * 0.5))
    weights = {}
    for i in range(top + 1):
        base = 100 - i * (60 - 30 * d) / top
        weights[NUMBERS[i]] = max(10, int(round(base * rng.uniform(0.9, 1.1))))
    # Late in the table the 2 leaves the draws: every shot carries more, and there is one
    # number fewer to pair up.
    if d > 0.7 and level % 3 != 0:
        weights[2] = 0
    return weights


def average_draw(weights):
    total = sum(weights.values())
    return sum(n * w for n, w in weights.items()) / total


def work_of(level):
    """Average draws' worth of numbers the mission needs."""
    d, page_pos = curve(level)
    return 10 + 75 * d ** 1.4 * (0.75 + 0.5 * page_pos)


def mission_of(level, weights, rng):
    kinds = [MERGENUM, EXISTNUM, POSITION]
    kind = kinds[level % 3]
    d, _ = curve(level)
    value = work_of(level) * average_draw(weights)
    if kind == POSITION:
        # A given cell is much harder to fill than "anywhere": a third of the work.
        value /= 3
    count = 1
    if kind != POSITION and level % 2 == 0 and d > 0.1:
        count = 2
    # At the last speed step the board gives no time for the biggest numbers.
    cap = {MERGENUM: 2048, EXISTNUM: 1024, POSITION: 1024}[kind]
    if speed_of(level) == 4:
        cap = {MERGENUM: 1024 if count == 1 else 512, EXISTNUM: 1024, POSITION: 512}[kind]
    target = 32
    while target * 2 * count <= value and target < cap:
        target *= 2
    if kind == MERGENUM:
        detail = "%d,%d" % (target, count)
        if d > 0.5 and level % 4 == 0:
            detail += ",%d,%d" % (target // 2, count)
        return kind, detail, target
    if kind == EXISTNUM:
        detail = "%d,%d" % (target, count)
        if d > 0.4 and level % 4 == 1:
            detail += ",%d,%d" % (target // 2, 1)
        return kind, detail, target
    slots = {}
    # Mostly the top row, into which bricks merge up; late levels add a second cell.
    col = rng.randrange(5)
    slots[(col, 0)] = target
    if 0.5 < d < 0.75 and level % 2 == 0:
        other = rng.choice([c for c in range(5) if abs(c - col) >= 2])
        slots[(other, 0)] = target // 4
    return kind, position_detail(slots), target


def board_of(level, weights, target, rng, keep_clear=()):
    d, page_pos = curve(level)
    bricks = 2 + round(d * 8 + page_pos * 2)
    max_depth = 2 if d < 0.25 else 3 if d < 0.6 else 4
    drawn = [n for n, w in weights.items() if w > 0]
    # Dead weight: numbers above the mission's target, which nothing the player makes for
    # the mission can merge with. They stand in the top rows, where they get buried.
    dead = [n for n in NUMBERS if target < n <= 8192][:3]
    dead_share = 0.1 + 0.2 * d
    for _ in range(1000):
        columns = [[] for _ in range(5)]
        for _ in range(bricks):
            fits = [c for c in range(5) if len(columns[c]) < max_depth]
            c = rng.choice(fits)
            # No dead weight in a column whose top cell the mission wants: nothing could
            # ever turn it into the wanted number.
            if dead and c not in keep_clear and len(columns[c]) < 2 and rng.random() < dead_share:
                n = rng.choice(dead)
            else:
                n = rng.choice(drawn[:4])
            columns[c].append(n)
        if settled(columns):
            return columns
    raise SystemExit("no settled board for level %d" % level)


def met_at_start(columns, kind, detail):
    """Whether the starting board alone meets the mission: the level would be won by the
    first shot that merges nothing."""
    entries = detail.split(",")
    if kind == POSITION:
        for k, e in enumerate(entries):
            if e and int(e):
                col, idx = columns[k % 5], k // 5
                if len(col) <= idx or col[idx] != int(e):
                    return False
        return True
    if kind == EXISTNUM:
        for i in range(0, len(entries), 2):
            n, count = int(entries[i]), int(entries[i + 1])
            if sum(c.count(n) for c in columns) < count:
                return False
        return True
    return False


def time_of(level, kind):
    """Seconds of aiming (the level clock stands still while bricks move): room for a
    person's second or so per shot over the shots the work takes."""
    t = 75 + 1.4 * work_of(level)
    if kind == POSITION:
        t *= 1.2
    return int(round(t / 5) * 5)


def reward_of(level, kind, detail):
    d, page_pos = curve(level)
    r = 5 + 40 * d + 5 * page_pos
    if kind == POSITION:
        r += 3
    if detail.count(",") >= 3 and kind != POSITION:
        r += 3
    return int(round(r))


# Boards the curve drew that the built-in player could not win in its tries, redrawn by
# hand: level -> how many draws to skip. Each level has its own random source, so a redraw
# changes nothing else.
REDRAW = {99: 1}


def make():
    rows = []
    for level in range(1, LEVELS + 1):
        if level in TUTORIAL:
            t = TUTORIAL[level]
            assert settled(t["columns"])
            assert not met_at_start(t["columns"], t["kind"], t["detail"])
            rows.append(row(level, t["speed"], t["weights"], picture_of(t["columns"]),
                            t["time"], t["kind"], t["detail"], t["reward"]))
            continue
        rng = random.Random(20261222 * 1000 + level + 100000 * REDRAW.get(level, 0))
        weights = weights_of(level, rng)
        kind, detail, target = mission_of(level, weights, rng)
        cells = ()
        if kind == POSITION:
            cells = tuple(k % 5 for k, e in enumerate(detail.split(",")) if e)
        while True:
            columns = board_of(level, weights, target, rng, cells)
            if not met_at_start(columns, kind, detail):
                break
        rows.append(row(level, speed_of(level), weights, picture_of(columns),
                        time_of(level, kind), kind, detail, reward_of(level, kind, detail)))
    return {"Data": rows}


def dump(table):
    # One level a line: easy to diff, easy to read next to docs/LEVELS.md.
    lines = [json.dumps(r, separators=(", ", ": ")) for r in table["Data"]]
    return '{"Data": [\n' + ",\n".join(lines) + "\n]}\n"


def main():
    global OUT
    args = sys.argv[1:]
    if "--out" in args:
        OUT = Path(args[args.index("--out") + 1])
    text = dump(make())
    if "--check" in sys.argv[1:]:
        if not OUT.exists() or OUT.read_text() != text:
            print("%s is not what make_levels.py writes; re-run it" % OUT)
            return 1
        return 0
    OUT.write_text(text)
    print("wrote %s" % OUT)
    return 0


if __name__ == "__main__":
    sys.exit(main())
