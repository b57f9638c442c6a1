#!/usr/bin/env bash
# Fails when an #include breaks the directions the code's folders may depend in:
#  - engine/ includes no game folder (it knows no game);
#  - no game folder includes SDL, SQLite or libpng (the engine is reached through engine/*.h);
#  - a game folder includes only its own layer and the layers below it (table below).
# Run from anywhere; prints each offending line and exits 1, or prints a summary and exits 0.
set -uo pipefail
cd "$(dirname "$0")/.."

# Game layers, lowest first. A folder may include its own layer and every layer below.
declare -A LAYER=(
  [core]=1
  [localization]=2
  [save]=3
  [fx]=4
  [board]=5
  [ads]=6 [screens]=6 [tutorial]=6 [flow]=6
)
# The top layer is the controller, the panels, the tutorial and the ad bridge: they call each
# other as the game's flow goes. Of the controller, the others see only GameManager.
declare -A TOP_ALLOWED=(
  [screens:flow/GameManager.h]=1
  [tutorial:flow/GameManager.h]=1
  [ads:flow/GameManager.h]=1
  [screens:ads]=1
  [screens:tutorial]=1
  [tutorial:screens]=1
  [tutorial:ads]=1
  [flow:screens]=1
  [flow:tutorial]=1
  [flow:ads]=1
)

bad=0
checked=0
report() { echo "$1: $2"; bad=1; }

while IFS= read -r file; do
  dir=${file%%/*}
  checked=$((checked + 1))
  while IFS= read -r line; do
    inc=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"].*/\1/' <<<"$line")
    top=${inc%%/*}
    if [[ $dir == engine ]]; then
      [[ -n ${LAYER[$top]:-} ]] && report "$file" "engine includes the game: $line"
      continue
    fi
    case $inc in
      SDL*|SDL2/*|sqlite3.h|png.h) report "$file" "game code includes a library the engine wraps: $line"; continue ;;
    esac
    [[ -z ${LAYER[$top]:-} ]] && continue
    mine=${LAYER[$dir]}
    theirs=${LAYER[$top]}
    if ((theirs > mine)); then
      report "$file" "$dir (layer $mine) includes $top (layer $theirs): $line"
    elif ((theirs == mine)) && [[ $dir != "$top" ]]; then
      [[ -n ${TOP_ALLOWED[$dir:$inc]:-} || -n ${TOP_ALLOWED[$dir:$top]:-} ]] ||
        report "$file" "$dir may not include $inc: $line"
    fi
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$file")
done < <(git ls-files -co --exclude-standard -- 'engine/*' 'core/*' 'localization/*' 'save/*' \
           'fx/*' 'board/*' 'ads/*' 'screens/*' 'tutorial/*' 'flow/*' | grep -E '\.(h|hpp|cpp|cc)$')

if ((bad)); then
  echo "include directions broken (see docs/ARCHITECTURE.md, \"Folders and their directions\")"
  exit 1
fi
echo "include directions hold in $checked files"
