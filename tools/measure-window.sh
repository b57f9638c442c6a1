#!/usr/bin/env bash
# What a window run costs: the share of one core the game takes while it runs, and its
# peak memory, under a virtual X display with SDL's software renderer.
#
#   tools/measure-window.sh [-b BUILD_DIR] [-w WxH] [-t SECONDS] [--warmup SECONDS]
#                           [play|prompt|still|open-ad|pause|home|-- PROGRAM ARGS...]
#
# play    (default) a classic game the built-in player plays, shooting as soon as it may
# prompt  a classic game nobody touches: the board waits behind its pulsing start prompt
# still   the same with the prompt's pulse turned off (a data override in the run's own
#         folder), and the open ad that comes over the board at launch closed the way a
#         player closes it, through its close button once it shows (a script: `wait 8`,
#         `ad close`): a screen on which nothing moves, the banner strip at the bottom
#         (the warm-up is 12 s unless --warmup says otherwise, to cover the ad)
# open-ad the same board with the open ad left on screen: its countdown, then its close
#         button (what `still` measured once the ads had come in)
# pause   the open ad closed, five shots, then the pause panel opened through the board's
#         pause button and left on screen (the warm-up is 20 s unless --warmup says
#         otherwise, to cover its opening): the peak is the panel fading in over the board
# home    the home panel after the loading screen, nobody touching it (its play label starts
#         pulsing ten seconds after it opens)
# -- ... any other plinkoro arguments (the window size is added)
#
# The window is WxH points (default 1080x1920) on an Xvfb screen that holds it. CPU time
# (user + system, from /proc) is counted over SECONDS (default 20) after a warm-up (default
# 3 s, 12 s for still) that covers start-up; memory is the peak resident size (VmHWM) at the end, start-up
# included. Each run has a store and a data folder of its own. Other work on the machine
# shows in the figures: the load average is printed too.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --measure

build=${BUILD_DIR:-build}
size=1080x1920
seconds=20
warmup=
preset=play
args=()
while [[ $# -gt 0 ]]; do
    case $1 in
        -b) build=$2; shift 2 ;;
        -w) size=$2; shift 2 ;;
        -t) seconds=$2; shift 2 ;;
        --warmup) warmup=$2; shift 2 ;;
        play|prompt|still|open-ad|pause|home) preset=$1; shift ;;
        --) shift; preset=custom; args=("$@"); break ;;
        -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        *) echo "measure-window: unknown option $1 (see --help)" >&2; exit 2 ;;
    esac
done
if ! [[ $size =~ ^([0-9]+)x([0-9]+)$ ]]; then
    echo "measure-window: -w wants WIDTHxHEIGHT" >&2
    exit 2
fi
width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]}
if [[ -z $warmup ]]; then
    case $preset in still) warmup=12 ;; pause) warmup=20 ;; *) warmup=3 ;; esac
fi
for v in "$seconds" "$warmup"; do
    [[ $v =~ ^[0-9]+$ ]] || { echo "measure-window: -t and --warmup want whole seconds" >&2; exit 2; }
done
program="$build/plinkoro"
[[ -x $program ]] || { echo "measure-window: $program is not there (build first)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "measure-window: Xvfb is missing (apt-get install xvfb)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/measure-window.XXXXXX")
xpid="" gpid=""
cleanup() {
    [[ -n $gpid ]] && kill "$gpid" 2>/dev/null && wait "$gpid" 2>/dev/null
    [[ -n $xpid ]] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

case $preset in
    play) args=(--start classic --autoplay --pref COURSE=i:1 --pref C_ISOPENACHIEVE=i:2) ;;
    prompt) args=(--start classic --pref COURSE=i:1) ;;
    home) args=(--pref COURSE=i:1) ;;
    still|open-ad|pause)
        mkdir -p "$work/still/layouts"
        sed 's/"hitText": *{[^}]*}/"hitText": {"min": 1, "max": 1, "step": 0}/' \
            data/layouts/BoardSettings.json >"$work/still/layouts/BoardSettings.json"
        grep -q '"step": 0}' "$work/still/layouts/BoardSettings.json" ||
            { echo "measure-window: cannot turn the prompt's pulse off" >&2; exit 1; }
        args=(--start classic --pref COURSE=i:1 --data "$work/still")
        if [[ $preset == still ]]; then
            # The open ad shows about 4.5 s after launch (the loading screen, then its load)
            # and can be closed 3 s later; `ad close` waits for its close button. The last
            # wait keeps the run going once the script is done.
            printf 'wait 8\nad close\nwait 86400\n' >"$work/still.script"
            args+=(--script "$work/still.script")
        elif [[ $preset == pause ]]; then
            # The panel opens about 16 s after launch.
            {
                printf 'wait 8\nad close\n'
                for column in 0 2 4 1 3; do printf 'wait 1\nshoot %s\n' "$column"; done
                printf 'wait 3\nclick PauseButton\nwait 86400\n'
            } >"$work/pause.script"
            args+=(--script "$work/pause.script")
        fi ;;
esac

# A display of our own, a little larger than the window so the window manager-less screen
# never clips it.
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

"$program" --window "$size" --prefs "$work/store.db" "${args[@]}" >/dev/null 2>"$work/err" &
gpid=$!

ticks=$(getconf CLK_TCK)
cpu_ticks() {
    # Fields 14 and 15 of /proc/PID/stat, counted after the command name's parenthesis.
    local rest
    rest=$(sed 's/.*) //' "/proc/$gpid/stat")
    awk '{ print $12 + $13 }' <<<"$rest"
}

sleep "$warmup"
kill -0 "$gpid" 2>/dev/null || { echo "measure-window: the game ended early:" >&2; tail "$work/err" >&2; exit 1; }
load_before=$(uptime | sed 's/.*load //')
t0=$(cpu_ticks) w0=$EPOCHREALTIME
sleep "$seconds"
kill -0 "$gpid" 2>/dev/null || { echo "measure-window: the game ended early:" >&2; tail "$work/err" >&2; exit 1; }
t1=$(cpu_ticks) w1=$EPOCHREALTIME
peak=$(awk '/VmHWM/ { print $2 }' "/proc/$gpid/status")

echo "$program --window $size ${args[*]}"
awk -v t0="$t0" -v t1="$t1" -v w0="$w0" -v w1="$w1" -v hz="$ticks" -v kb="$peak" 'BEGIN {
    printf "CPU: %.1f %% of a core over %.1f s\n", (t1 - t0) / hz / (w1 - w0) * 100, w1 - w0
    printf "peak memory: %.1f MiB\n", kb / 1024
}'
echo "load: $load_before (before), $(uptime | sed 's/.*load //') (after)"
