#!/usr/bin/env bash
# Installs what is missing, builds, and runs the game. Arguments go to the game
# (see ./play.sh --help).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh >/dev/null
exec build/plinkoro "$@"
