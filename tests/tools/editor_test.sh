#!/usr/bin/env bash
# The level editor run headless from scripts: a level built from nothing, saved, solved and won,
# and what must never lose a level file.
# Usage: editor_test.sh path/to/cascade path/to/cascade-levels path/to/assets
set -uo pipefail
game=$1 levels=$2 assets=$3
failures=0
check() {  # check NAME CONDITION-COMMAND...
  local name=$1; shift
  if "$@"; then echo "ok: $name"; else echo "FAIL: $name"; failures=$((failures + 1)); fi
}
contains() { grep -qF -- "$2" <<<"$1"; }

tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
edit() {  # edit FILE SCRIPT [FLAGS...]: the editor's output in $out, its status in $rc
  local file=$1 script=$2; shift 2
  out=$("$game" --headless --data-dir "$tmp/data" --edit "$file" --script "$script" "$@" 2>&1); rc=$?
}

# From nothing: a 4x3 board with a wall, a magnet and a gate, saved, solved, then won with the solution.
cat >"$tmp/build.txt" <<'SCRIPT'
place Block 0 0 1
place Block 3 0 1
place Block 0 2 2
place Wall 1 1
place MathGate 2 2 1
place Magnet 3 2        # tried, taken back
undo
redo
remove 3 2
grow left
shrink left
solve
save
solution
screenshot SHOT
edit
quit
SCRIPT
sed -i "s|SHOT|$tmp/won.png|" "$tmp/build.txt"
edit "$tmp/Made.json" "$tmp/build.txt" --size 4x3
check "a level built from nothing is saved" test "$rc" -eq 0 -a -s "$tmp/Made.json"
check "the saved file loads with the loader's checks" bash -c '"$0" solve "$1" >/dev/null' "$levels" "$tmp/Made.json"
expected=$("$levels" solve "$tmp/Made.json" | sed 's/ (confirmed by the engine)//')
check "the status line says what solve says" test "$(head -1 <<<"$out")" = "$expected"
check "solve finds a par for it" contains "$expected" "Made: par "
check "the solution played wins it (the shot of the won board)" test -s "$tmp/won.png"
check "the saved file is the shipped form" contains "$(head -2 "$tmp/Made.json")" '"size": {"x":4,"y":3},'
check "the editor's plays leave the player's data folder alone" test ! -e "$tmp/data/store.sqlite"

# The window's own input, as the scripts give it: a tap on the middle cell places the palette's
# block, a swipe over the board places nothing, the left arrow grows the board on the left.
printf 'tap 0.5 0.565\nswipe R\nkey Left\nsave\n' >"$tmp/tap.txt"
edit "$tmp/Tapped.json" "$tmp/tap.txt" --size 3x3
check "a tap and a key edit the board" test "$rc" -eq 0
check "the tap placed one block, the arrow moved it with the new column" \
  test "$(tr -d ' \n' <"$tmp/Tapped.json" | grep -o '"entities":\[[^]]*\]')" = '"entities":[{"type":2,"position":{"x":2,"y":1},"extraValue":1}]'
check "the board grew on the left" contains "$(head -2 "$tmp/Tapped.json")" '"size": {"x":4,"y":3},'

# Bad commands are refused line by line before anything runs; the file is left as it is.
cp "$tmp/Made.json" "$tmp/kept.json"
printf 'place Stone 0 0\nremove 1\ngrow up\nsave\nswipe X\n' >"$tmp/bad.txt"
edit "$tmp/Made.json" "$tmp/bad.txt"
check "a bad editor script is refused with exit 2" test "$rc" -eq 2
check "the bad kind is named with its line" contains "$out" "$tmp/bad.txt:1: expected a kind: Block, Wall, MovingWall, Magnet, Key, Lock, MathGate or Boss, got \"Stone\""
check "the missing coordinate too" contains "$out" "$tmp/bad.txt:2: expected remove X Y, got 1 argument"
check "the bad side too" contains "$out" "$tmp/bad.txt:3: expected a side: left, right, top or bottom, got \"up\""
check "and the game's own command as the game reads it" contains "$out" "$tmp/bad.txt:5: expected a direction U, R, D or L, got \"X\""
mkfifo "$tmp/fifo.txt"
out=$(timeout 20 "$game" --edit "$tmp/Made.json" --headless --script "$tmp/fifo.txt" 2>&1); rc=$?
check "a script that is a FIFO is refused at once with exit 2" test "$rc" -eq 2
check "and named for what it is" contains "$out" "is a FIFO, not a regular file"
check "nothing ran: the file is unchanged" cmp -s "$tmp/Made.json" "$tmp/kept.json"

# A change the loader would refuse stops the script at its line, before the save.
printf 'place Wall 0 0\nsave\n' >"$tmp/taken.txt"
edit "$tmp/Made.json" "$tmp/taken.txt"
check "a refused change fails the run" test "$rc" -eq 1
check "and says why at its line" contains "$out" "$tmp/taken.txt:1: /entities/5/position: cell (0, 0) is already taken by /entities/0"
check "the file is unchanged" cmp -s "$tmp/Made.json" "$tmp/kept.json"

# A change written as refused goes on when it is refused, and fails the run when it is made.
printf 'refused place Wall 0 0\nrefused refused undo\n' >"$tmp/twice.txt"
edit "$tmp/Made.json" "$tmp/twice.txt"
check "refused takes one change" contains "$out" "$tmp/twice.txt:2: expected a change after refused"
printf 'refused place Wall 0 0\nrefused place Wall 1 0\nsave\n' >"$tmp/expect.txt"
edit "$tmp/Made.json" "$tmp/expect.txt"
check "a change expected to be refused and made fails the run" test "$rc" -eq 1
check "at its line, after the refusal before it went by" contains "$out" "$tmp/expect.txt:2: expected the change to be refused, and it was made"
check "and nothing is saved" cmp -s "$tmp/Made.json" "$tmp/kept.json"

# A level the loader does not take is not saved.
printf 'remove 0 0\nremove 3 0\nremove 0 2\nsave\n' >"$tmp/empty.txt"
edit "$tmp/Made.json" "$tmp/empty.txt"
check "a level without a block is not saved" contains "$out" "/entities: a level needs at least one block"
check "the old file stays" cmp -s "$tmp/Made.json" "$tmp/kept.json"

# A read-only file and a full disk lose nothing.
printf 'place Key 1 0\nsave\n' >"$tmp/key.txt"
chmod a-w "$tmp/Made.json"
edit "$tmp/Made.json" "$tmp/key.txt"
chmod u+w "$tmp/Made.json"
check "a read-only file is not replaced" contains "$out" "not saved: $tmp/Made.json is read-only"
check "and stays as it was" cmp -s "$tmp/Made.json" "$tmp/kept.json"
# No room for a byte stands in for a full disk.
out=$(trap '' XFSZ; ulimit -f 0; "$game" --headless --data-dir "$tmp/data" --edit "$tmp/Made.json" \
  --script "$tmp/key.txt" 2>&1); rc=$?
check "a save that cannot be written fails the run" test "$rc" -eq 1
check "and says so" contains "$out" "not saved: "
check "the old file stays after a failed write" cmp -s "$tmp/Made.json" "$tmp/kept.json"
check "no temporary file is left" test "$(ls "$tmp" | grep -c '^Made\.json.')" -eq 0

# A file that does not load opens nothing and is never overwritten.
printf '{"size": {"x":2,"y":2}, "difficulty": 7}\n' >"$tmp/Broken.json"
cp "$tmp/Broken.json" "$tmp/broken-kept.json"
printf 'place Block 0 0 1\nsave\n' >"$tmp/fix.txt"
edit "$tmp/Broken.json" "$tmp/fix.txt"
check "a broken file is refused with exit 2" test "$rc" -eq 2
check "with the loader's pointer" contains "$out" "$tmp/Broken.json: /difficulty:"
check "and it is left as it is" cmp -s "$tmp/Broken.json" "$tmp/broken-kept.json"
out=$("$game" --headless --data-dir "$tmp/data" --edit "$tmp/New.json" --size 17x2 --script "$tmp/fix.txt" 2>&1); rc=$?
check "a grid past 16 cells is refused" contains "$out" "--size: \"17x2\" is out of range (each side 1 to 16)"

# A shipped level opens as it is and its status line is solve's.
cp "$assets/levels/Level_010.json" "$tmp/Level_010.json"
printf 'solve\nquit\n' >"$tmp/solve.txt"
edit "$tmp/Level_010.json" "$tmp/solve.txt"
check "a shipped level's status line is solve's" test "$out" = "$("$levels" solve "$tmp/Level_010.json" | sed 's/ (confirmed by the engine)//')"
check "opening and solving changes nothing" cmp -s "$tmp/Level_010.json" "$assets/levels/Level_010.json"

echo "$failures failure(s)"
test "$failures" -eq 0
