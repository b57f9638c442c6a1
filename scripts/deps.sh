#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, if any is missing.
# Uses sudo when not run as root. Safe to run again: it installs nothing when all is there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libsqlite3-dev nlohmann-json3-dev libfontconfig-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wqy-microhei fonts-dejavu-core
)
# Only the tests need these: a virtual display for the window test, the desktop-entry and
# AppStream validators for the install test, and clang and its libFuzzer for the fuzz
# targets (scripts/fuzz.sh). The measuring scripts in tools/ run the game on a virtual
# display too, and time runs with hyperfine.
case "${1:-}" in
  --test) PACKAGES+=(xvfb xauth desktop-file-utils appstream clang libclang-rt-dev) ;;
  --measure) PACKAGES+=(xvfb xauth hyperfine) ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
