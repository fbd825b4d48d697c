#!/usr/bin/env bash
# The solver's commands as a designer runs them, on the shipped levels and on made ones.
# Usage: solver_test.sh path/to/cascade-levels path/to/assets
set -uo pipefail
tool=$1 assets=$2
failures=0
check() {  # check NAME CONDITION-COMMAND...
  local name=$1; shift
  if "$@"; then echo "ok: $name"; else echo "FAIL: $name"; failures=$((failures + 1)); fi
}
contains() { grep -qF -- "$2" <<<"$1"; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Every shipped level is won within the par its report gives, and the report is current.
out=$("$tool" solve "$assets/levels" --json); rc=$?
check "every shipped level is solvable" test "$rc" -eq 0
check "one line a level file" test "$(wc -l <<<"$out")" -eq "$(ls "$assets"/levels/*.json | wc -l)"
report=$(dirname "$assets")/docs/levels-report.md
while IFS= read -r line; do
  level=$(sed 's/.*"level":"\([^"]*\)".*/\1/' <<<"$line")
  row=$(grep -F "| $level |" "$report")
  if contains "$line" '"wins":'; then
    [[ $line != *'"wins":0.00'* ]] || { echo "FAIL: $level is never won"; failures=$((failures + 1)); }
    continue
  fi
  par=$(sed 's/.*"par":\([0-9]*\).*/\1/' <<<"$line")
  listed=$(awk -F'|' '{gsub(/ /, "", $5); print $5}' <<<"$row")
  if [[ -z $row || $listed != "$par" ]]; then
    echo "FAIL: $level: par $par, the report says \"$listed\""; failures=$((failures + 1))
  fi
done <<<"$out"
"$tool" levels-report "$assets" --check >/dev/null; rc=$?
check "the report is current" test "$rc" -eq 0
"$tool" par-table "$assets" --check >/dev/null; rc=$?
check "the pars the game shows match the solver" test "$rc" -eq 0
mkdir "$tmp/pars" "$tmp/pars/config"; cp -r "$assets/levels" "$tmp/pars/"
echo '{"Level_001": 3}' >"$tmp/pars/config/par.json"
out=$("$tool" par-table "$tmp/pars" --check 2>&1); rc=$?
check "a par table out of step with the solver is caught" test "$rc" -eq 1
check "and named" contains "$out" "par.json does not match the solver"

# A level that cannot be won is reported, with status 1.
cat >"$tmp/stuck.json" <<'JSON'
{"size":{"x":4,"y":1},"difficulty":0,"tutorial":[],"entities":[
 {"type":2,"position":{"x":0,"y":0},"extraValue":1},{"type":2,"position":{"x":1,"y":0},"extraValue":1},
 {"type":2,"position":{"x":2,"y":0},"extraValue":1},{"type":2,"position":{"x":3,"y":0},"extraValue":2}],
 "swipes":[],"tutorialNeeded":false,"useInRandom":true,"blocks":[],"walls":[],"hashCode":9,
 "minValue":1,"maxValue":2,"levelType":0}
JSON
out=$("$tool" solve "$tmp/stuck.json" --json); rc=$?
check "an unwinnable level exits 1" test "$rc" -eq 1
check "its par and solution are null, every first swipe a dead end" contains "$out" \
  '{"level":"stuck","par":null,"solution":null,"states":5,"deadEnds":1.00,"deadBoards":1.00,"randomWins":0.00}'
out=$("$tool" solve "$assets/levels/Magnet_001.json" --json)
check "a special level's line tells whether its piece is needed" contains "$out" '"needsPiece":true}'
out=$("$tool" solve "$assets/levels/Level_012.json" --max-swipes 3 --json); rc=$?
check "a win beyond --max-swipes is not taken" test "$rc" -eq 1

# Generation: the same flags make the same levels, each valid and solvable.
mkdir "$tmp/a" "$tmp/b"
"$tool" generate --type lock --size 4x4 --seed 7 --par 4-8 --count 2 --out "$tmp/a" >"$tmp/a.out"; rc=$?
check "generate makes the levels asked for" test "$rc" -eq 0 -a "$(ls "$tmp/a" | wc -l)" -eq 2
"$tool" generate --type lock --size 4x4 --seed 7 --par 4-8 --count 2 --out "$tmp/b" >"$tmp/b.out"
check "generate is deterministic by seed" diff -r "$tmp/a" "$tmp/b"
out=$("$tool" solve "$tmp/a" --json); rc=$?
check "generated levels are solvable" test "$rc" -eq 0
"$tool" generate --type lock --size 4x4 --seed 7 --par 4-8 --count 2 --out "$tmp/a" >/dev/null
check "a second run into the same folder adds new names" test "$(ls "$tmp/a" | wc -l)" -eq 4
out=$("$tool" solve "$tmp/a" --json); rc=$?
check "and its levels load beside the first ones" test "$rc" -eq 0

err=$("$tool" generate --type lava --size 4x4 --seed 1 2>&1); rc=$?
check "an unknown type is refused" test "$rc" -eq 2
check "the refusal names the flag" contains "$err" '--type takes default, magnet, moving-wall, lock, math-gate, boss or super, got "lava"'
err=$("$tool" generate --type default --size 4by4 --seed 1 2>&1); rc=$?
check "a bad size is refused" contains "$err" '--size needs WxH with sides from 2 to 8, got "4by4"'
err=$("$tool" generate --type default --size 4x4 --seed 1 --par 9-3 2>&1); rc=$?
check "a reversed par range is refused" contains "$err" '--par needs MIN-MAX'
mkdir "$tmp/traps"
out=$("$tool" generate --type default --size 4x4 --seed 5 --par 3-8 --dead-boards 20 --count 1 --out "$tmp/traps"); rc=$?
check "generate aims for dead ends" test "$rc" -eq 0
dead=$(sed 's/.*"deadBoards":\([0-9.]*\).*/\1/' <<<"$out")
check "the level made has a fifth of its boards dead ends" awk -v d="$dead" 'BEGIN { exit !(d >= 0.2) }'
err=$("$tool" generate --type default --size 4x4 --seed 1 --dead-boards 0 2>&1); rc=$?
check "a dead-end share out of range is refused" contains "$err" '--dead-boards needs a whole percentage from 1 to 100, got "0"'
err=$("$tool" generate --type boss --size 4x4 --seed 1 --dead-boards 20 2>&1); rc=$?
check "dead ends are not asked of boss levels" test "$rc" -eq 2
err=$("$tool" solve "$tmp/nowhere" 2>&1); rc=$?
check "solve refuses a missing path" test "$rc" -eq 2

if [[ $failures -ne 0 ]]; then echo "$failures checks failed"; exit 1; fi
echo "all checks passed"
