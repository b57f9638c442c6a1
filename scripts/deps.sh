#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, if any is missing.
# Uses sudo when not run as root. Safe to run again: it installs nothing when all is there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libx11-dev libxext-dev
  libsqlite3-dev nlohmann-json3-dev libfontconfig-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wqy-microhei fonts-dejavu-core
)
# Only the tests need these: a virtual display for the window test, the desktop-entry and
# AppStream validators for the install test, and clang and its libFuzzer for the fuzz
# targets (scripts/fuzz.sh). The measuring scripts in tools/ run the game on a virtual
# display too, and time runs with hyperfine.
# The web build (scripts/web.sh) needs emscripten and node; its test (web/test.mjs) also
# Chromium and playwright-core from npm. These are tried apart from the rest: a machine
# whose package sources lack them still builds, plays and runs the native tests.
WEB=()
case "${1:-}" in
  --test)
    PACKAGES+=(xvfb xauth desktop-file-utils appstream clang libclang-rt-dev)
    WEB=(emscripten chromium)
    ;;
  --measure) PACKAGES+=(xvfb xauth hyperfine) ;;
  --web) WEB=(emscripten) ;;
esac
# A node from elsewhere (with its own npm) is kept: Debian's npm would replace it.
if [[ ${#WEB[@]} -gt 0 ]]; then
  command -v node >/dev/null 2>&1 || WEB+=(nodejs)
  command -v npm >/dev/null 2>&1 || WEB+=(npm)
fi

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}
missing=() webMissing=()
for p in "${PACKAGES[@]}"; do installed "$p" || missing+=("$p"); done
for p in "${WEB[@]}"; do installed "$p" || webMissing+=("$p"); done

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
if [[ ${#missing[@]} -gt 0 || ${#webMissing[@]} -gt 0 ]]; then
  $SUDO apt-get update -qq
fi
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [[ ${#webMissing[@]} -gt 0 ]]; then
  echo "Installing for the web build: ${webMissing[*]}"
  $SUDO apt-get install -y -qq --no-install-recommends "${webMissing[@]}" ||
    echo "deps: cannot install ${webMissing[*]}: no web build here" >&2
fi
# The browser test drives Chromium through playwright-core (from npm, pinned in
# web/package-lock.json); it uses Debian's Chromium and downloads no browser.
WEB_DIR="$(cd "$(dirname "$0")/.." && pwd)/web"
if [[ "${1:-}" == "--test" && ! -d "$WEB_DIR/node_modules/playwright-core" ]] &&
  command -v npm >/dev/null 2>&1; then
  echo "Installing playwright-core into web/node_modules"
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --prefix "$WEB_DIR" --no-audit --no-fund --silent ||
    echo "deps: cannot install playwright-core: no browser test here" >&2
fi
exit 0
