#!/usr/bin/env bash
# The game in a browser page. Installs what is missing (Debian's emscripten), builds the
# native program first (it paints the art and synthesises the sounds the page packs), then
# the page into build-web/ (or $WEB_BUILD_DIR), and serves it on 127.0.0.1 for a player to
# open: http://127.0.0.1:8080/ (--port N for another port). --build-only stops after the
# build. Query options are the command line: http://127.0.0.1:8080/?start=hard. JOBS sets
# how many compilers run at once (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
PORT=8080 SERVE=1
while [[ $# -gt 0 ]]; do
  case "$1" in
    --build-only) SERVE=0 ;;
    --port) PORT="$2"; shift ;;
    -h|--help) sed -n '2,6s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "web.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
[[ -n "${PLINKORO_SKIP_DEPS:-}" ]] || scripts/deps.sh --web
command -v emcmake >/dev/null 2>&1 || { echo "web.sh: emscripten is not installed" >&2; exit 1; }
BUILD_DIR=${BUILD_DIR:-build}
WEB_BUILD_DIR=${WEB_BUILD_DIR:-build-web}
BUILD_DIR=$BUILD_DIR scripts/build.sh >/dev/null
# Debian's emscripten runs its JavaScript tools with Debian's node modules; a node from
# elsewhere has to be told where they are.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
GEN=()
if command -v ninja >/dev/null 2>&1; then GEN=(-G Ninja); fi
if [[ ! -f "$WEB_BUILD_DIR/CMakeCache.txt" ]]; then
  emcmake cmake -S web -B "$WEB_BUILD_DIR" "${GEN[@]}" -DPLINKORO_ASSETS="$PWD/$BUILD_DIR/assets" >/dev/null
fi
cmake --build "$WEB_BUILD_DIR" -j"${JOBS:-$(nproc)}"
if [[ $SERVE -eq 1 ]]; then
  exec node web/serve.mjs "$WEB_BUILD_DIR" "$PORT"
fi
