#!/usr/bin/env bash
# A whole game in a window: the built-in player plays classic for SECONDS of the game's time
# (default 700: the seed-1 game is lost after about 667 s, its screenshot written), under a
# virtual X display with SDL's software renderer.
# Prints the share of one core the game took in every 30-second window, the highest of
# them, and the peak memory (VmHWM) with the resident size sampled along the way.
#
#   tools/measure-game.sh [-b BUILD_DIR] [-w WxH] [-s SEED] [-t SECONDS] [--window SECONDS]
#                         [--smaps FILE]
#
# -w       window size in points (default 1080x1920)
# -s       the game's seed (default 1)
# --window length of a CPU window in seconds (default 30)
# -t       how long the program runs (its --seconds; default 700)
# --smaps  copy the program's memory map (/proc/PID/smaps) to FILE whenever its peak grows
#
# Until the continue panel has its buttons, a lost game waits in ContinueWait: the built-in
# player cannot go on, hence the time limit.
#
# The first window starts when the program does, so start-up is in it. Other work on the
# machine shows in the figures: the load average is printed too.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --measure

build=${BUILD_DIR:-build}
size=1080x1920
seed=1
window=30
most=700
smaps=""
while [[ $# -gt 0 ]]; do
    case $1 in
        -b) build=$2; shift 2 ;;
        -w) size=$2; shift 2 ;;
        -s) seed=$2; shift 2 ;;
        --window) window=$2; shift 2 ;;
        -t) most=$2; shift 2 ;;
        --smaps) smaps=$2; shift 2 ;;
        -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        *) echo "measure-game: unknown option $1 (see --help)" >&2; exit 2 ;;
    esac
done
if ! [[ $size =~ ^([0-9]+)x([0-9]+)$ ]]; then
    echo "measure-game: -w wants WIDTHxHEIGHT" >&2
    exit 2
fi
width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]}
for v in "$window" "$most" "$seed"; do
    [[ $v =~ ^[0-9]+$ ]] || { echo "measure-game: -s, -t and --window want whole numbers" >&2; exit 2; }
done
program="$build/plinkoro"
[[ -x $program ]] || { echo "measure-game: $program is not there (build first)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "measure-game: Xvfb is missing (apt-get install xvfb)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/measure-game.XXXXXX")
xpid="" gpid=""
cleanup() {
    [[ -n $gpid ]] && kill "$gpid" 2>/dev/null && wait "$gpid" 2>/dev/null
    [[ -n $xpid ]] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

display=":$(( 90 + RANDOM % 800 ))"
Xvfb "$display" -screen 0 "$(( width + 64 ))x$(( height + 64 ))x24" -nolisten tcp \
    >"$work/xvfb.log" 2>&1 &
xpid=$!
for _ in $(seq 50); do
    [[ -e /tmp/.X11-unix/X${display#:} ]] && break
    sleep 0.1
done
export DISPLAY=$display
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} SDL_RENDER_DRIVER=${SDL_RENDER_DRIVER:-software}
export XDG_DATA_HOME="$work/data"
mkdir -p "$XDG_DATA_HOME"

"$program" --window "$size" --prefs "$work/store.db" --seed "$seed" --start classic --autoplay \
    --pref COURSE=i:1 --pref C_ISOPENACHIEVE=i:2 --seconds "$most" --state >"$work/out" 2>"$work/err" &
gpid=$!
load_before=$(uptime | sed 's/.*load //')

ticks=$(getconf CLK_TCK)
cpu_ticks() {
    local rest
    rest=$(sed 's/.*) //' "/proc/$gpid/stat" 2>/dev/null) || return 1
    awk '{ print $12 + $13 }' <<<"$rest"
}
status_kb() { awk -v k="$1:" '$1 == k { print $2 }' "/proc/$gpid/status" 2>/dev/null; }

start=$EPOCHREALTIME
t0=0 w0=$start worst=0 windows=0 peak=0 lastpeak=0
echo "window  CPU     resident"
while kill -0 "$gpid" 2>/dev/null; do
    # Sample every second; close a window every $window seconds.
    for _ in $(seq "$window"); do
        sleep 1
        kill -0 "$gpid" 2>/dev/null || break
        p=$(status_kb VmHWM) || true
        if [[ -n $p ]]; then
            peak=$p
            if [[ -n $smaps && $p -gt $lastpeak ]]; then
                cp "/proc/$gpid/smaps" "$smaps" 2>/dev/null || true
                lastpeak=$p
            fi
        fi
    done
    t1=$(cpu_ticks) || break
    w1=$EPOCHREALTIME
    rss=$(status_kb VmRSS)
    windows=$(( windows + 1 ))
    share=$(awk -v a="$t0" -v b="$t1" -v s="$w0" -v e="$w1" -v hz="$ticks" \
        'BEGIN { printf "%.1f", (b - a) / hz / (e - s) * 100 }')
    printf '%4d    %5s %%  %.1f MiB\n' "$windows" "$share" "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')"
    worst=$(awk -v a="$worst" -v b="$share" 'BEGIN { print (b > a) ? b : a }')
    t0=$t1 w0=$w1
done
wait "$gpid" 2>/dev/null || true
gpid=""
echo "$program --window $size --seed $seed --start classic --autoplay --seconds $most"
awk -v s="$start" -v n="$EPOCHREALTIME" 'BEGIN { printf "game: %.0f s\n", n - s }'
echo "most CPU in a ${window}-second window: $worst % of a core"
awk -v k="$peak" 'BEGIN { printf "peak memory: %.1f MiB\n", k / 1024 }'
[[ -s $work/out ]] && echo "state: $(head -c 300 "$work/out")"
echo "load: $load_before (before), $(uptime | sed 's/.*load //') (after)"
