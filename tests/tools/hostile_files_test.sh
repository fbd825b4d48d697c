#!/usr/bin/env bash
# Files that are not what they should be, handed to the game and the designer's tool: a FIFO, a
# device that never ends, text with a NUL byte in it. Each is refused with its name and reason
# within seconds; the game plays on past the ones in its data folder.
# Usage: hostile_files_test.sh path/to/cascade path/to/cascade-levels path/to/assets
set -uo pipefail
game=$1 levels=$2 assets=$3
failures=0
check() {  # check NAME CONDITION-COMMAND...
  local name=$1; shift
  if "$@"; then echo "ok: $name"; else echo "FAIL: $name"; failures=$((failures + 1)); fi
}
contains() { grep -qF -- "$2" <<<"$1"; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# A read that never ends must not take the machine with it: a plain build gets 3 GB of address
# space (a sanitized one reserves terabytes for its shadow and cannot be capped so).
if ! ldd "$game" 2>/dev/null | grep -q 'libasan\|libtsan'; then ulimit -v 3000000; fi
run() { timeout -k 2 20 "$@" 2>&1; }

mkfifo "$tmp/fifo"
printf '{"size":{"x":2,"y":1}}\0{"not":"read"}' >"$tmp/nul.json"
cp "$assets/levels/Level_001.json" "$tmp/level.json"

# The tool: each command with each bad file, and the reason it must give.
while IFS='|' read -r what file reason args; do
  out=$(run "$levels" $args "$file"); rc=$?
  check "cascade-levels $args $what: refused, not hung (exit $rc)" test "$rc" -eq 1
  check "cascade-levels $args $what: names the file and why" contains "$out" "$file: cannot be read: $reason"
done <<ROWS
/dev/zero|/dev/zero|is a character device, not a regular file|simulate --swipes R
a FIFO|$tmp/fifo|is a FIFO, not a regular file|simulate --swipes R
a NUL byte|$tmp/nul.json|holds a NUL byte at byte 22|simulate --swipes R
/dev/zero|/dev/zero|is a character device, not a regular file|validate $assets --remote-config
a FIFO|$tmp/fifo|is a FIFO, not a regular file|validate $assets --remote-config
a NUL byte|$tmp/nul.json|holds a NUL byte at byte 22|validate $assets --remote-config
/dev/zero|/dev/zero|is a character device, not a regular file|order --count 1 --remote-config
a FIFO|$tmp/fifo|is a FIFO, not a regular file|order --count 1 --remote-config
ROWS

# The game's script.
for file in /dev/zero "$tmp/fifo"; do
  out=$(run "$game" --headless --data-dir "$tmp/script" --script "$file"); rc=$?
  check "--script $file is refused with exit 2 (exit $rc)" test "$rc" -eq 2
  check "--script $file says why" contains "$out" "$file: cannot be read: is a"
done
printf 'wait 1\n\0quit\n' >"$tmp/nul.txt"
out=$(run "$game" --headless --data-dir "$tmp/script" --script "$tmp/nul.txt"); rc=$?
check "a script with a NUL byte is refused, not cut off (exit $rc)" test "$rc" -eq 2
check "and says where" contains "$out" "holds a NUL byte at byte 7"

# The game's own files replaced by FIFOs: the game plays its levels, keeps its progress and says
# which file it could not use.
for name in analytics.jsonl velto.json store.sqlite; do
  data=$tmp/data-${name%%.*}
  mkdir -p "$data" && mkfifo "$data/$name"
  out=$(run "$game" --headless --autoplay 2 --data-dir "$data"); rc=$?
  check "$name as a FIFO: two levels played (exit $rc)" test "$(grep -c '"won":true' <<<"$out")" -eq 2
  check "$name as a FIFO: named as one" contains "$out" "$data/$name"
  check "$name as a FIFO: said to be one" contains "$out" "is a FIFO, not a regular file"
done
check "the progress is kept beside a FIFO for analytics" test -s "$tmp/data-analytics/store.sqlite"
out=$(run "$levels" report --data-dir "$tmp/data-analytics"); rc=$?
check "report refuses an analytics FIFO (exit $rc)" test "$rc" -eq 1
check "and says so" contains "$out" "analytics.jsonl is a FIFO, not a regular file"

echo "$failures failed"
((failures == 0))
