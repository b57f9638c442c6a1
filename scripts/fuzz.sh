#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into build-fuzz/ and runs each for a
# bounded time, its corpus seeded from the game's real files (tables, layouts, skin
# bundles, a recorded replay). Usage: scripts/fuzz.sh [SECONDS per target, default 10]
# [TARGET...]. Corpora are kept in build-fuzz/corpus/ between runs; an input that crashes
# is written to build-fuzz/artifacts/ and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-10}
shift || true
TARGETS=("$@")
[[ ${#TARGETS[@]} -eq 0 ]] && TARGETS=(fuzz_store fuzz_json fuzz_script fuzz_replay fuzz_bundle)
scripts/deps.sh --test
B=build-fuzz
if [[ ! -f "$B/CMakeCache.txt" ]]; then
  CC=clang CXX=clang++ BUILD_DIR=$B scripts/build.sh -DPLINKORO_FUZZ=ON -DCMAKE_BUILD_TYPE=Release
else
  BUILD_DIR=$B scripts/build.sh
fi

seed() {  # seed TARGET FILE...
  local dir="$B/corpus/$1"
  shift
  mkdir -p "$dir"
  for f in "$@"; do [[ -f "$f" ]] && cp -f "$f" "$dir/seed-$(basename "$f")"; done
  return 0
}
seed fuzz_store fuzz/seeds/store/*
seed fuzz_json data/Json/*.json data/*.json data/layouts/*.json data/skins/*.json \
  tests/board/data/Json/*.json
seed fuzz_script fuzz/seeds/script/*
seed fuzz_replay fuzz/seeds/replay/*
seed fuzz_bundle build/assets/AssetsBundle/Android/*.assetbundle
if [[ -x build/plinkoro && ! -f "$B/corpus/fuzz_replay/seed-recorded.replay" ]]; then
  # A real replay, with the bytes of a real store in it.
  tmp=$(mktemp -d)
  build/plinkoro --headless --prefs "$tmp/prefs.sqlite3" --pref COURSE=i:1 --start classic \
    --autoplay --seconds 5 >/dev/null 2>&1 || true
  build/plinkoro --headless --prefs "$tmp/prefs.sqlite3" --autoplay --seconds 20 \
    --record "$B/corpus/fuzz_replay/seed-recorded.replay" >/dev/null 2>&1 || true
  rm -rf "$tmp"
fi

mkdir -p "$B/artifacts"
status=0
printf '%-12s %10s %8s %8s  %s\n' target inputs corpus seconds result
for t in "${TARGETS[@]}"; do
  log="$B/artifacts/$t.log"
  extra=()
  # Bundles are a megabyte; everything else is small text.
  [[ $t == fuzz_bundle ]] && extra=(-max_len=1200000) || extra=(-max_len=65536)
  if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$B/$t" "$B/corpus/$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$B/artifacts/$t-" "${extra[@]}" >"$log" 2>&1; then
    result=ok
  else
    result="FAILED (see $log)"
    status=1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  files=$(find "$B/corpus/$t" -type f | wc -l)
  printf '%-12s %10s %8s %8s  %s\n' "$t" "${runs:-0}" "$files" "$SECONDS_EACH" "$result"
done
exit $status
