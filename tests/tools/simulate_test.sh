#!/usr/bin/env bash
# cascade-levels simulate on the rules' worked examples and on bad input.
# Usage: simulate_test.sh path/to/cascade-levels path/to/tests/tools/levels path/to/assets
set -uo pipefail
tool=$1 levels=$2 assets=$3
failures=0
check() {  # check NAME CONDITION-COMMAND...
  local name=$1; shift
  if "$@"; then echo "ok: $name"; else echo "FAIL: $name"; failures=$((failures + 1)); fi
}
contains() { grep -qF -- "$2" <<<"$1"; }
line() { sed -n "${2}p" <<<"$1"; }
sim() { "$tool" simulate "$@" 2>&1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
B() { echo "{\"type\":\"Block\",\"x\":$1,\"y\":$2,\"value\":$3,\"frozen\":${4:-false}}"; }

# Rows of one cell's height swiped right: the merges, their steps and their pulses.
out=$(sim "$levels/three_ones.json" --swipes R)
check "1 1 1 . ends as . . 1 2 after three steps, one pulse" test "$out" = \
  "{\"swipe\":\"R\",\"dropped\":false,\"moved\":true,\"steps\":3,\"haptics\":[1],\"completed\":false,\"entities\":[$(B 2 0 1),$(B 3 0 2)]}"
out=$(sim "$levels/merge_then_merge.json" --swipes R)
check "1 1 2 . ends as a 3 after four steps, two pulses" test "$out" = \
  "{\"swipe\":\"R\",\"dropped\":false,\"moved\":true,\"steps\":4,\"haptics\":[1,1],\"completed\":true,\"entities\":[$(B 3 0 3)]}"
out=$(sim "$levels/four_ones.json" --swipes R)
check "1 1 1 1 cascades to a 3" contains "$out" "\"steps\":4,\"haptics\":[1,1,1],\"completed\":true,\"entities\":[$(B 3 0 3)]}"
out=$(sim "$levels/ones_before_wall.json" --swipes R)
check "1 1 W . ends as . 2 W . after two steps" test "$out" = \
  "{\"swipe\":\"R\",\"dropped\":false,\"moved\":true,\"steps\":2,\"haptics\":[1],\"completed\":true,\"entities\":[$(B 1 0 2),{\"type\":\"Wall\",\"x\":2,\"y\":0,\"frozen\":false}]}"
out=$(sim "$levels/ones_with_gap.json" --swipes R)
check "1 . 1 . ends as . . . 2" contains "$out" "\"completed\":true,\"entities\":[$(B 3 0 2)]}"
out=$(sim "$levels/nothing_moves.json" --swipes R)
check "a swipe that moves nothing waits one step and is no movement" contains "$out" \
  '{"swipe":"R","dropped":false,"moved":false,"steps":1,"haptics":[],"completed":false,'
out=$(sim "$levels/gate.json" --swipes R)
check "a block passing a +3 gate gains 3 without a pulse" contains "$out" \
  "\"steps\":4,\"haptics\":[],\"completed\":true,\"entities\":[$(B 3 0 5)]}"
out=$(sim "$levels/key_and_lock.json" --swipes R)
check "a key pushed into a lock removes both" contains "$out" "\"entities\":[$(B 3 0 1)]}"
out=$(sim "$levels/magnet.json" --swipes R)
check "a block pushed onto a magnet stays there frozen" contains "$out" "\"entities\":[$(B 2 0 1 true)]}"

# Ordinary levels: won by the movement that leaves one block; later swipes are dropped.
out=$(sim "$levels/one_block.json" --swipes RL)
check "a level of one block is won by its first movement" contains "$(line "$out" 1)" '"moved":true,"steps":2,"haptics":[],"completed":true'
check "a swipe after the end is dropped" test "$(line "$out" 2)" = \
  "{\"swipe\":\"L\",\"dropped\":true,\"moved\":false,\"steps\":0,\"haptics\":[],\"completed\":false,\"entities\":[$(B 2 0 3)]}"
out=$(sim "$levels/three_ones.json" --swipes RR)
check "a swipe that moves nothing completes nothing" contains "$(line "$out" 2)" '"moved":false,"steps":1,"haptics":[],"completed":false'

# Boss levels.
boss='{"type":"Boss","x":-1,"y":-1,"frozen":false}'
out=$(sim "$levels/boss_win.json" --swipes RDL --seed 1)
check "two merges in one step are one pulse of 2" contains "$(line "$out" 1)" '"steps":4,"haptics":[2],"completed":false'
check "the first movement spawns nothing, the boss at (-1, -1)" contains "$(line "$out" 1)" "[$(B 3 1 2),$(B 3 0 2),$boss]}"
check "building the target wins the boss level" contains "$(line "$out" 2)" "\"completed\":true,\"entities\":[$(B 3 0 3),$boss]}"
check "the boss level takes no swipe after its win" contains "$(line "$out" 3)" '"dropped":true'
out=$(sim "$levels/boss_past_target.json" --swipes R --seed 1)
check "a value past the target does not win" contains "$out" "\"completed\":false,\"entities\":[$(B 3 0 5),$boss,"
check "a movement leaving one block spawns a 1 and a 1 or 2" grep -qE \
  '"entities":\[\{[^]]*\},\{"type":"Boss"[^]]*\},\{"type":"Block","x":[0-2],"y":0,"value":1,[^]]*\},\{"type":"Block","x":[0-2],"y":0,"value":[12],' <<<"$out"
out=$(sim "$levels/boss_spawns.json" --swipes RL --seed 7)
check "no block after the first movement" test "$(grep -o '"type":"Block"' <<<"$(line "$out" 1)" | wc -l)" -eq 3
check "one block of 1 or 2 after the second" grep -qE "$boss,\{\"type\":\"Block\",\"x\":[0-2],\"y\":[0-2],\"value\":[12],\"frozen\":false\}\]\}$" <<<"$(line "$out" 2)"
for seed in 1 2 3; do
  out=$(sim "$levels/boss_two_free_cells.json" --swipes RL --seed $seed)
  check "of two free cells the lower index is taken (seed $seed)" grep -qE \
    "$boss,\{\"type\":\"Block\",\"x\":2,\"y\":0,\"value\":[12],\"frozen\":false\}\]\}$" <<<"$(line "$out" 2)"
done
out=$(sim "$levels/boss_one_free_cell.json" --swipes LR)
check "a boss board with one free cell gets no block" test "$(grep -o '"type":"Block"' <<<"$(line "$out" 2)" | wc -l)" -eq 7
a=$(sim "$assets/levels/Boss_001.json" --swipes RDLURDLURDLU --seed 42)
b=$(sim "$assets/levels/Boss_001.json" --swipes RDLURDLURDLU --seed 42)
check "a seed replays a boss level exactly" test -n "$a" -a "$a" = "$b"
check "one line a swipe" test "$(wc -l <<<"$a")" -eq 12

# Levels of the assets.
for level in Level_001 Lock_001 Magnet_001 MathGate_001 MovingWall_001 Super_001 Tutorial_001; do
  out=$(sim "$assets/levels/$level.json" --swipes URDL --seed 1); rc=$?
  check "$level plays" test "$rc" -eq 0 -a "$(wc -l <<<"$out")" -eq 4
done

# Bad input: exit 1, a message naming what is wrong, nothing printed for the swipes.
refused() {  # refused NAME EXPECTED-MESSAGE ARGS...
  local name=$1 message=$2; shift 2
  local stdout stderr rc
  stdout=$("$tool" simulate "$@" 2>"$tmp/err"); rc=$?
  stderr=$(cat "$tmp/err")
  check "$name is refused" test "$rc" -eq 1 -a -z "$stdout"
  check "$name: the message says why" contains "$stderr" "$message"
}
refused "a bad letter" '--swipes takes the letters U, R, D and L, got "x" at position 3 of "RUxD"' \
  "$levels/three_ones.json" --swipes RUxD
refused "a lower-case letter" 'got "r" at position 1' "$levels/three_ones.json" --swipes r
refused "no swipes" '--swipes is needed' "$levels/three_ones.json"
refused "an empty swipe list" '--swipes needs a value' "$levels/three_ones.json" --swipes=
refused "a missing file" "$tmp/none.json" "$tmp/none.json" --swipes R
printf '{"size":' >"$tmp/broken.json"
refused "a file that is no JSON" "$tmp/broken.json" "$tmp/broken.json" --swipes R
sed 's/"type":2/"type":8/' "$levels/three_ones.json" >"$tmp/type8.json"
refused "a level that does not load" "/entities/0/type" "$tmp/type8.json" --swipes R
refused "a bad seed" '--seed needs a whole number (32-bit), got "4x"' "$levels/three_ones.json" --swipes R --seed 4x
refused "a seed past 32 bits" 'got "4294967296"' "$levels/three_ones.json" --swipes R --seed 4294967296
refused "an unknown flag" 'unknown flag --fast' "$levels/three_ones.json" --swipes R --fast
refused "two level files" 'one level file only' "$levels/three_ones.json" "$levels/gate.json" --swipes R
refused "no level file" 'name a level file' --swipes R
out=$(sim "$levels/three_ones.json" --swipes R --seed -7); rc=$?
check "a negative seed is a seed" test "$rc" -eq 0

if [[ $failures -ne 0 ]]; then echo "$failures checks failed"; exit 1; fi
echo "all checks passed"
