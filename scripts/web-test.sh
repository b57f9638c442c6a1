#!/usr/bin/env bash
# The web build's test: builds the page (scripts/web.sh --build-only) and runs web/test.mjs
# in headless Chromium. Skips, saying so, only where emscripten, Chromium or playwright-core
# could not be installed. Extra arguments go to web/test.mjs (--shots DIR keeps screenshots).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
WEB_BUILD_DIR=${WEB_BUILD_DIR:-build-web}
skip() {
  echo "web test SKIPPED: $1 could not be installed on this machine"
  exit 0
}
command -v emcmake >/dev/null 2>&1 || skip "emscripten"
command -v node >/dev/null 2>&1 || skip "node"
CHROMIUM=${CHROMIUM:-/usr/bin/chromium}
[[ -x "$CHROMIUM" ]] || skip "Chromium"
[[ -d web/node_modules/playwright-core ]] || skip "playwright-core"
PLINKORO_SKIP_DEPS=1 BUILD_DIR=$BUILD_DIR WEB_BUILD_DIR=$WEB_BUILD_DIR scripts/web.sh --build-only
export CHROMIUM
exec node web/test.mjs "$WEB_BUILD_DIR" "$BUILD_DIR/plinkoro" "$BUILD_DIR/assets" "$@"
