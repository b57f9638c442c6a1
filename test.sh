#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the native suite, then the web
# build in headless Chromium. With --sanitize the native build goes to build-asan/ with
# AddressSanitizer and UndefinedBehaviorSanitizer (the web build has no sanitizers).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh --test
if [[ "${1:-}" == "--sanitize" ]]; then
  export BUILD_DIR=build-asan
  # The asset generators run during the build; fontconfig keeps its caches until exit,
  # which LeakSanitizer would report as leaks of ours.
  ASAN_OPTIONS=detect_leaks=0 scripts/build.sh -DCMAKE_BUILD_TYPE=Debug -DPLINKORO_SANITIZE=ON \
    -DPLINKORO_BENCH=OFF
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
else
  export BUILD_DIR=build
  scripts/build.sh
fi
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"${JOBS:-$(nproc)}"
# The fuzz targets, each for a bounded time (PLINKORO_FUZZ_SECONDS, default 10), in a clang
# build of their own; scripts/fuzz.sh runs them longer. Then the web page's test.
if [[ "${1:-}" != "--sanitize" ]]; then
  scripts/fuzz.sh "${PLINKORO_FUZZ_SECONDS:-10}"
  scripts/web-test.sh
fi
