#!/usr/bin/env bash
# A full 8x8 board drawn by this build looks as the committed picture of it does (board-8x8.png,
# drawn before the blocks' coarse mesh): within 32 of 255 a channel with edges allowed to move by
# a pixel, and at most 200 pixels (3 in 10,000) past that. The blocks of an 8x8 board are small
# enough to be drawn with the coarse mesh; a mesh that changed their look by more fails here.
# Usage: board_8x8_look_test.sh path/to/cascade path/to/source-root
set -uo pipefail
game=$1 root=$2
here="$root/tests/tools/board_8x8"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# The editor shows the file's name over the board: the copy keeps it.
cp "$here/board8.json" "$tmp/board8.json"
sed "s#SHOT#$tmp/shot.png#" "$here/shot.txt" >"$tmp/script.txt"
(cd "$root" && "$game" --headless --edit "$tmp/board8.json" --data-dir "$tmp/data" \
  --script "$tmp/script.txt") >"$tmp/log" 2>&1 || {
  echo "FAIL: the 8x8 board's script did not run:"
  tail -5 "$tmp/log"
  exit 1
}
if out=$(python3 "$root/scripts/same_look.py" --tolerance 32 --shift 1 --outliers 200 "$here/board-8x8.png" "$tmp/shot.png"); then
  echo "ok: board-8x8.png: $out"
else
  echo "FAIL: board-8x8.png: $out"
  exit 1
fi
