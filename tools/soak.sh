#!/usr/bin/env bash
# Long games under the sanitizers: the built-in player plays classic, hard and a spread of
# levels headless, several seeds each, in the AddressSanitizer + UndefinedBehaviorSanitizer
# build, and every run must end cleanly with no sanitizer report.
#
#   tools/soak.sh [-b BUILD_DIR] [-t SECONDS] [-n SEEDS] [MODE...]
#
# BUILD_DIR defaults to build-asan (made by `./test.sh --sanitize`); SECONDS of game time per
# run (default 1800); seeds 1..SEEDS (default 3); modes default to classic, hard and levels
# 1, 2, 5, 17, 40, 60, 80 and 100. The first-game and level tutorials and the milestone
# message are marked as seen, since their panels would wait for a player. One line per run:
# mode, seed, the state it ended in, the score, and OK or what went wrong. Exit status 1 if
# any run failed.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build-asan}
seconds=1800
seeds=3
while [[ $# -gt 0 ]]; do
    case $1 in
        -b) build=$2; shift 2 ;;
        -t) seconds=$2; shift 2 ;;
        -n) seeds=$2; shift 2 ;;
        -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        -*) echo "soak: unknown option $1 (see --help)" >&2; exit 2 ;;
        *) break ;;
    esac
done
modes=("$@")
[[ ${#modes[@]} -gt 0 ]] || modes=(classic hard level:1 level:2 level:5 level:17 level:40 level:60 level:80 level:100)
for v in "$seconds" "$seeds"; do
    [[ $v =~ ^[0-9]+$ ]] || { echo "soak: -t and -n want whole numbers" >&2; exit 2; }
done
program="$build/plinkoro"
[[ -x $program ]] || { echo "soak: $program is not there (./test.sh --sanitize builds it)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/soak.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

failed=0
for mode in "${modes[@]}"; do
    for seed in $(seq "$seeds"); do
        status=0
        "$program" --headless --autoplay --prefs :memory: --pref COURSE=i:1 \
            --pref LEVELCOURSE=i:1000 --pref C_ISOPENACHIEVE=i:2 --start "$mode" --seed "$seed" \
            --seconds "$seconds" --state >"$work/out" 2>"$work/err" || status=$?
        # The state line's "state" and "score" fields.
        line=$(head -n 1 "$work/out")
        state=$(sed -n 's/^{[^[{]*"state":"\([A-Za-z]*\)".*/\1/p' <<<"$line")
        score=$(sed -n 's/^{[^[{]*"score":\([0-9-]*\).*/\1/p' <<<"$line")
        summary="${state:--} ${score:--}"
        verdict=OK
        if [[ $status -ne 0 ]]; then
            verdict="exit $status"
        elif grep -q -E "ERROR: (Address|Leak)Sanitizer|runtime error:" "$work/err"; then
            verdict="sanitizer report"
        fi
        printf '%-10s seed %-3s %-24s %s\n' "$mode" "$seed" "$summary" "$verdict"
        if [[ $verdict != OK ]]; then
            failed=1
            grep -m 20 -E "ERROR|runtime error|#[0-9]" "$work/err" | sed 's/^/    /' || true
        fi
    done
done
exit "$failed"
