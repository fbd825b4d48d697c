#!/usr/bin/env bash
# The kill checker must be able to fail: games planted with a fault in what they keep across a
# kill are run under scripts/killtest, and each must be caught, named for what it broke.
# Usage: killtest_test.sh path/to/cascade path/to/cascade-levels
set -uo pipefail
game=$1 tool=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
failures=0
check() {  # check NAME CONDITION-COMMAND...
  local name=$1; shift
  if "$@"; then echo "ok: $name"; else echo "FAIL: $name"; failures=$((failures + 1)); return 1; fi
}
matches() { grep -qE -- "$2" <<<"$1"; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A planted game: the real one, after SQL run on its store at every start but the first (as a
# faulty game would do to what it read).
plant() {  # plant NAME SQL
  cat >"$tmp/$1" <<WRAPPER
#!/usr/bin/env bash
data=""
for ((i = 1; i <= \$#; i++)); do [[ \${!i} == --data-dir ]] && { j=\$((i + 1)); data=\${!j}; }; done
if [[ -f \$data/store.sqlite ]]; then
  python3 -c 'import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); c.executescript(sys.argv[2]); c.close()' \\
    "\$data/store.sqlite" "$2"
fi
exec "$game" "\$@"
WRAPPER
  chmod +x "$tmp/$1"
}

# name | SQL run at each start | what the checker must say ("@@" between messages: which check
# sees a fault first depends on where the kills fall, so a level served out of turn can show
# first as a count that does not add up, and a forgotten completion as a won level not listed)
while IFS='|' read -r name sql says; do
  plant "$name" "$sql"
  says=${says//@@/|}
  out=$(bash "$root/scripts/killtest" --kills 8 --seed 11 --game "$tmp/$name" --tool "$tool" 2>&1); rc=$?
  check "$name: the checker fails (exit $rc)" test "$rc" -eq 1
  check "$name: and says what broke" matches "$out" "$says" || tail -n 3 <<<"$out"
done <<'ROWS'
lowers LevelsPlayed by one|UPDATE kv SET value = value - 1 WHERE key = 'LevelsPlayed';|"LevelsPlayed" went from
puts off the next special level|UPDATE kv SET value = value + 1 WHERE key = 'LevelsTillNextSpecial';|where an uninterrupted run from a copy of its store serves@@"LevelsPlayed" went from
forgets the first completed level|UPDATE kv SET value = json_remove(value, '$.list[0]') WHERE key = 'CompletedLevels';|where an uninterrupted run from a copy of its store serves@@"LevelsPlayed" went from@@is not in "CompletedLevels"@@won but started
ROWS

echo "$failures failed"
((failures == 0))
