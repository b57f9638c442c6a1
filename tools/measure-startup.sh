#!/usr/bin/env bash
# How long after exec the first frame of a window reaches the screen: runs a program N times
# under a virtual X display and prints the minimum and median, in milliseconds.
#
#   tools/measure-startup.sh [-n RUNS] [-b BUILD_DIR] [-w WxH] [--frame N] [--cold]
#                            [--keep-data] [-x] [--reset] [-- PROGRAM ARGS...]
#
# Without a program, the game as a player starts it: BUILD_DIR/plinkoro into a classic game,
# with a store and a data folder of its own (so the player's own are never touched). The
# first run is a warm-up and not counted: it fills the file cache and the game's data folder
# as any earlier start on the player's machine would have. --cold empties the data folder
# before every run instead: a first start, with no store and no font note yet.
#
# The program reports its first frames on stderr when PLINKORO_TIMING is set (the window
# backend does this). --frame 2 (or 3) times a later frame instead: the game's first frame
# is black, the board shows in its second. Times count from just before exec, on the wall
# clock, so the dynamic loader's share is in them. The kernel's own count is printed too: it
# has 10 ms ticks and starts at the fork of the shell that execs the program, so it reads a
# few milliseconds long.
#
# -w opens the game's window at WxH points (--window) instead of its default 450x800.
# Without DISPLAY, or with -x, a private Xvfb is started (big enough for the window, 24
# bit) and stopped at the end. It is started with -noreset, as a desktop's X server runs:
# without it Xvfb resets whenever its last client leaves, so every run would start on a
# server that compiles its keyboard map again (xkbcomp, some 20 ms of the server's time) as
# the game connects; --reset measures it that way (the figures before this option came so).
# With DISPLAY set, that server is used as it is. Sound goes to SDL's dummy driver unless
# SDL_AUDIODRIVER says otherwise. Other work on the machine shows in the figures: the load
# average is printed before and after.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --measure

runs=10
frame=1
build=${BUILD_DIR:-build}
cold=0
keep=0
ownX=0
reset=0
size=""
while [[ $# -gt 0 ]]; do
    case $1 in
        -n) runs=$2; shift 2 ;;
        -b) build=$2; shift 2 ;;
        -x) ownX=1; shift ;;
        --reset) reset=1; shift ;;
        -w) size=$2; shift 2 ;;
        --frame) frame=$2; shift 2 ;;
        --cold) cold=1; shift ;;
        --keep-data) keep=1; shift ;;
        --) shift; break ;;
        -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        *) echo "measure-startup: unknown option $1 (see --help)" >&2; exit 2 ;;
    esac
done
if ! [[ $runs =~ ^[0-9]+$ ]] || (( runs < 1 )); then
    echo "measure-startup: -n wants a positive number" >&2
    exit 2
fi
screen=720x1280
if [[ -n $size ]]; then
    if ! [[ $size =~ ^([0-9]+)x([0-9]+)$ ]]; then
        echo "measure-startup: -w wants WIDTHxHEIGHT" >&2
        exit 2
    fi
    screen="$(( BASH_REMATCH[1] + 64 ))x$(( BASH_REMATCH[2] + 64 ))"
fi
case $frame in
    1) mark="first frame" ;;
    2|3) mark="frame $frame" ;;
    *) echo "measure-startup: --frame is 1, 2 or 3" >&2; exit 2 ;;
esac

work=$(mktemp -d "${TMPDIR:-/tmp}/measure-startup.XXXXXX")
xpid=""
cleanup() {
    if [[ -n $xpid ]]; then kill "$xpid" 2>/dev/null || true; wait "$xpid" 2>/dev/null || true; fi
    if (( keep )); then echo "data kept in $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

if [[ $# -gt 0 ]]; then
    program=("$@")
else
    program=("$build/plinkoro" --prefs "$work/data/plinkoro/prefs.sqlite3" --start classic
             --seconds 0.5)
    [[ -n $size ]] && program+=(--window "$size")
fi
if [[ ! -x ${program[0]} ]]; then
    echo "measure-startup: ${program[0]} is not there (build first, or pass -b BUILD_DIR)" >&2
    exit 1
fi

if [[ -z ${DISPLAY:-} ]] || (( ownX )); then
    command -v Xvfb >/dev/null || { echo "measure-startup: no Xvfb" >&2; exit 1; }
    # The first display number nobody uses.
    n=90
    while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
    xvfbopts=(-noreset)
    (( reset )) && xvfbopts=()
    Xvfb ":$n" -screen 0 "${screen}x24" -nolisten tcp "${xvfbopts[@]}" >"$work/xvfb.log" 2>&1 &
    xpid=$!
    for _ in $(seq 100); do
        [[ -e /tmp/.X11-unix/X$n ]] && break
        sleep 0.05
    done
    export DISPLAY=":$n"
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export XDG_DATA_HOME="$work/data"
mkdir -p "$XDG_DATA_HOME"

# One run: prints "<ms after exec by the wall clock> <ms by the kernel's count>".
measure_once() {
    local stamp="$work/stamp" err="$work/stderr"
    PLINKORO_TIMING=1 bash -c 'printf "%s\n" "$EPOCHREALTIME" >"$0"; exec "$@"' \
        "$stamp" "${program[@]}" >/dev/null 2>"$err" || true
    local line
    line=$(grep -m1 "^\\[timing\\] $mark on screen" "$err" || true)
    if [[ -z $line ]]; then
        echo "measure-startup: no \"$mark on screen\" reported; the program said:" >&2
        sed 's/^/  /' "$err" | tail -20 >&2
        return 1
    fi
    local wall kernel
    wall=$(sed -n 's/.*wall \([0-9.]*\).*/\1/p' <<<"$line")
    kernel=$(sed -n 's/.*: \([0-9.-]*\) ms after exec.*/\1/p' <<<"$line")
    awk -v a="$(cat "$stamp")" -v b="$wall" -v k="$kernel" \
        'BEGIN { printf "%.1f %s\n", (b - a) * 1000, k }'
}

uptime_before=$(uptime)
(( cold )) || measure_once >/dev/null
results=()
for ((i = 0; i < runs; i++)); do
    if (( cold )); then rm -rf "${XDG_DATA_HOME:?}"/*; fi
    results+=("$(measure_once)")
done

# Median of one column of the results, the runs sorted by it.
summary() {
    printf '%s\n' "${results[@]}" | awk -v c="$1" '{ print $c }' | sort -n | awk -v what="$2" '
        { v[NR] = $1 }
        END {
            mid = int((NR + 1) / 2)
            med = NR % 2 ? v[mid] : (v[mid] + v[mid + 1]) / 2
            printf "%s, %d runs: min %.1f ms, median %.1f ms, max %.1f ms\n", what, NR, v[1],
                   med, v[NR]
            printf "  all:"
            for (i = 1; i <= NR; ++i) printf " %.1f", v[i]
            printf "\n"
        }'
}
echo "${program[*]}"
summary 1 "$mark on screen after exec"
summary 2 "the same by the kernel's count (10 ms ticks)"
echo "load before: ${uptime_before#*load }"
echo "load after:  $(uptime | sed 's/.*load //')"
