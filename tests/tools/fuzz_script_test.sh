#!/usr/bin/env bash
# scripts/fuzz's flags, and a target's mutations split over processes, on a configured tree.
# Usage: fuzz_script_test.sh path/to/scripts/fuzz path/to/build-tree
set -uo pipefail
fuzz=$1 tree=$2
failures=0
check() {  # check NAME CONDITION-COMMAND...
  local name=$1; shift
  if "$@"; then echo "ok: $name"; else echo "FAIL: $name"; failures=$((failures + 1)); fi
}
contains() { grep -qF -- "$2" <<<"$1"; }

out=$("$fuzz" --help 2>&1); code=$?
check "--help ends with 0" test $code -eq 0
for flag in --sanitize --runs --seed --parts --jobs --tree --help; do
  check "--help names $flag" contains "$out" "  $flag"
done
check "--help names the targets" contains "$out" "board_model"

for bad in "--bogus" "--runs" "--runs 1e6" "--parts 0" "--jobs -3" "--tree /nonexistent" "no_such_target"; do
  # shellcheck disable=SC2086
  out=$("$fuzz" $bad 2>&1); code=$?
  check "'$bad' is refused with 2" test $code -eq 2
  check "'$bad' says what is wrong" contains "$out" "scripts/fuzz: "
done

# 101 mutations over two processes: 51 from --seed 5, 50 from --seed 6, each with its own log.
out=$("$fuzz" --tree "$tree" --runs 101 --seed 5 --parts 2 --jobs 2 wav 2>&1); code=$?
check "a split run passes" test $code -eq 0
check "the first part ran 51 from --seed 5" contains "$(cat "$tree/fuzz-logs/wav.5.log")" "51 mutations of --seed 5 passed"
check "the second ran 50 from --seed 6" contains "$(cat "$tree/fuzz-logs/wav.6.log")" "50 mutations of --seed 6 passed"
check "each part says it passed" test "$(grep -c '^passed: wav\.' <<<"$out")" -eq 2

[[ $failures -eq 0 ]] || { echo "$failures check(s) failed"; exit 1; }
