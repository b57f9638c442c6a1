#!/usr/bin/env bash
# Whether two builds of the program play the very same games: each runs a table of headless
# runs (classic, hard and levels with the built-in player over several seeds, a script, a
# recorded run and its replay) and the state lines they print must match byte for byte. For
# changes meant to make the game faster without changing what it does.
#
#   tools/compare-state-lines.sh BEFORE_PROGRAM AFTER_PROGRAM [SECONDS]
#
# SECONDS is the game time of each autoplayed run (default 900). Prints one line per run that
# differs (and where the lines part) and exits 1 if any does.
set -euo pipefail
if [[ $# -lt 2 || $1 == -h || $1 == --help ]]; then
    sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'
    [[ $# -ge 2 ]] && exit 0 || exit 2
fi
seconds=${3:-900}
for p in "$1" "$2"; do
    [[ -x $p ]] || { echo "compare-state-lines: $p is not a program" >&2; exit 2; }
done
before=$(realpath "$1")
after=$(realpath "$2")

work=$(mktemp -d "${TMPDIR:-/tmp}/compare-state.XXXXXX")
trap 'rm -rf "$work"' EXIT

common=(--headless --prefs :memory: --pref C_ISOPENACHIEVE=i:2 --state)
runs=()
for seed in 1 2 3 7; do
    runs+=("--autoplay --start classic --seed $seed --seconds $seconds")
    runs+=("--autoplay --start hard --seed $seed --seconds $seconds")
done
for level in 1 3 5 12 40; do
    runs+=("--autoplay --start level:$level --seed 5 --seconds $seconds")
done
# The first game's tutorial, the ads off, and a game played until it is lost and past.
runs+=("--autoplay --start classic --seed 4 --seconds $seconds --pref C_ISOPENACHIEVE=i:0")
runs+=("--autoplay --start classic --seed 9 --seconds $seconds --ads off")
runs+=("--autoplay --start classic --seed 11 --seconds 2400")

cat >"$work/script" <<'EOF'
until StartWait 30
shoot 1
until Handle 10
shoot 3
until Handle 10
key Escape
wait 2
click ContinueButton
shoot 0
wait 5
state
EOF

failed=0
compare() {  # name, then the arguments both programs get
    local name=$1
    shift
    local out
    for which in before after; do
        local prog=$before
        [[ $which == after ]] && prog=$after
        out="$work/$which"
        (cd "$work" && XDG_DATA_HOME="$work/data-$which" "$prog" "$@" >"$out.out" 2>"$out.err") || true
    done
    if [[ ! -s $work/before.out ]]; then
        failed=1
        echo "NO STATE  $name"
        tail -3 "$work/before.err" | sed 's/^/    /'
    elif cmp -s "$work/before.out" "$work/after.out"; then
        echo "same      $name"
    else
        failed=1
        echo "DIFFERENT $name"
        { diff <(tr ',' '\n' <"$work/before.out") <(tr ',' '\n' <"$work/after.out") || true; } |
            head -6 | sed 's/^/    /'
    fi
}

for r in "${runs[@]}"; do
    # shellcheck disable=SC2086  # each run is a list of words
    compare "$r" "${common[@]}" $r
done
compare "script" --headless --prefs :memory: --pref COURSE=i:1 --ads off --start classic --seed 3 \
    --script "$work/script"
# A replay recorded by the first program, played back by both.
(cd "$work" && XDG_DATA_HOME="$work/data-rec" "$before" "${common[@]}" --autoplay --start hard \
    --seed 6 --seconds 300 --record "$work/replay" >/dev/null 2>&1) || true
compare "replay" --replay "$work/replay" --state
exit $failed
