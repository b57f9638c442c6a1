#!/usr/bin/env bash
# How fast the headless game runs while it is really being played: hyperfine times a classic
# game of 15 game minutes in which the built-in player aims every shot, and the times give the
# frames per second and the multiple of real time.
#
#   tools/measure-headless.sh [-b BUILD_DIR] [-s SEED] [-t SECONDS] [-r RUNS] [-w WARMUP]
#
# The command timed is
#   BUILD_DIR/plinkoro --headless --autoplay --start classic --seed SEED --prefs :memory:
#                      --pref C_ISOPENACHIEVE=i:2 --seconds SECONDS --state
# (defaults: build, seed 1, 900 s, 30 runs after 3 warm-ups). The whole process is timed,
# start-up included. The frame count comes from the game's own state line, so the multiple
# is game time over wall time whatever the frame rate; the last line does the same with the
# process's CPU time (user + system), which other programs on the machine disturb less. A data
# folder of its own keeps the player's (the share screenshot of a lost game goes there)
# untouched.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --measure

build=${BUILD_DIR:-build}
seed=1
seconds=900
runs=30
warmup=3
while [[ $# -gt 0 ]]; do
    case $1 in
        -b) build=$2; shift 2 ;;
        -s) seed=$2; shift 2 ;;
        -t) seconds=$2; shift 2 ;;
        -r) runs=$2; shift 2 ;;
        -w) warmup=$2; shift 2 ;;
        -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "measure-headless: unknown option $1 (see --help)" >&2; exit 2 ;;
    esac
done
for v in "$seed" "$runs" "$warmup"; do
    if ! [[ $v =~ ^[0-9]+$ ]]; then
        echo "measure-headless: -s, -r and -w want whole numbers" >&2
        exit 2
    fi
done
if ! [[ $seconds =~ ^[0-9]+([.][0-9]+)?$ ]]; then
    echo "measure-headless: -t wants a number of seconds" >&2
    exit 2
fi
(( runs >= 1 )) || { echo "measure-headless: -r wants at least 1" >&2; exit 2; }
command -v hyperfine >/dev/null || {
    echo "measure-headless: hyperfine is missing (apt-get install hyperfine)" >&2
    exit 1
}
command -v jq >/dev/null || { echo "measure-headless: jq is missing" >&2; exit 1; }

program="$build/plinkoro"
if [[ ! -x $program ]]; then
    echo "measure-headless: $program is not there (build first, or pass -b BUILD_DIR)" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/measure-headless.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data"
mkdir -p "$XDG_DATA_HOME"

cmd=("$program" --headless --autoplay --start classic --seed "$seed" --prefs :memory:
     --pref C_ISOPENACHIEVE=i:2 --seconds "$seconds" --state)

# One run outside the timing, for the frame count and game time of the state line.
if ! "${cmd[@]}" >"$work/state" 2>"$work/stderr"; then
    echo "measure-headless: the game failed:" >&2
    tail -20 "$work/stderr" | sed 's/^/  /' >&2
    exit 1
fi
frames=$(jq -r '.frame' "$work/state")
gametime=$(jq -r '.time' "$work/state")
if ! [[ $frames =~ ^[0-9]+$ ]] || (( frames == 0 )); then
    echo "measure-headless: no frame count in the state line:" >&2
    sed 's/^/  /' "$work/state" >&2
    exit 1
fi

uptime_before=$(uptime)
# hyperfine splits the command like a shell; quote each word.
hyperfine -N --style basic -w "$warmup" -r "$runs" --export-json "$work/times.json" \
    "$(printf '%q ' "${cmd[@]}")"

jq -r --argjson frames "$frames" --argjson game "$gametime" '
    def ms: . * 10000 | round / 10;
    def line(name; t):
        "\(name) \(t | ms) ms: \($frames / t | round) frames/s, \($game / t | round)x real time";
    .results[0] as $r
    | ($r.user + $r.system) as $cpu
    | "frames \($frames), game time \($game | . * 10 | round / 10) s",
      line("mean  "; $r.mean),
      line("median"; $r.median),
      line("min   "; $r.min),
      line("cpu   "; $cpu) + " (mean of user + system: the figure others move least)"' \
    "$work/times.json"
echo "load before: ${uptime_before#*load }"
echo "load after:  $(uptime | sed 's/.*load //')"
