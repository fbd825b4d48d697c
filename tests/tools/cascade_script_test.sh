#!/usr/bin/env bash
# The game run headless from scripts, as tests and tools run it.
# Usage: cascade_script_test.sh path/to/cascade path/to/assets
set -uo pipefail
game=$1 assets=$2
failures=0
check() {  # check NAME CONDITION-COMMAND...
  local name=$1; shift
  if "$@"; then echo "ok: $name"; else echo "FAIL: $name"; failures=$((failures + 1)); fi
}
contains() { grep -qF -- "$2" <<<"$1"; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

printf 'wait 1\nswipe X\nkey Enter\n' >"$tmp/bad.txt"
out=$("$game" --headless --data-dir "$tmp/data" --script "$tmp/bad.txt" 2>&1); rc=$?
check "a bad script is refused with exit 2" test "$rc" -eq 2
check "the bad direction is named with its line" contains "$out" "$tmp/bad.txt:2: expected a direction U, R, D or L, got \"X\""
check "the bad key is named with its line" contains "$out" "$tmp/bad.txt:3: expected a key"
check "nothing ran" test ! -e "$tmp/data/store.sqlite"

# In a window (SDL's offscreen driver here) scripts and the autoplayer play on the window's clock.
out=$("$game" --data-dir "$tmp/data" --script "$tmp/bad.txt" 2>&1); rc=$?
check "a bad script is refused in a window too" test "$rc" -eq 2
printf 'until-level Tutorial_001\nwait 0.5\nswipe R\nwait 0.5\nswipe U\nuntil-level Tutorial_002\nquit\n' >"$tmp/window.txt"
out=$("$game" --data-dir "$tmp/window" --remote-config "$assets/config/remote_config.json" --ads never \
  --script "$tmp/window.txt" 2>&1); rc=$?
check "a script plays in a window" test "$rc" -eq 0
check "its swipes win the first tutorial" contains "$(cat "$tmp/window/cascade.log")" "Started level Tutorial_002"
printf 'screenshot %s\n' "$tmp/window.png" >"$tmp/window-shot.txt"
out=$("$game" --data-dir "$tmp/window-shot" --ads never --script "$tmp/window-shot.txt" 2>&1); rc=$?
check "a window's script takes no screenshot" test "$rc" -eq 1
check "and says why" contains "$out" "a script in a window takes no screenshots"
out=$("$game" --data-dir "$tmp/window-auto" --remote-config "$assets/config/remote_config.json" --ads never \
  --autoplay 2 2>&1); rc=$?
check "the autoplayer plays in a window" test "$rc" -eq 0
check "and wins both levels" test "$(grep -c '"won":true' <<<"$out")" -eq 2

printf 'until-level Tutorial_001\nswipe R\nwait 1\nscreenshot %s\nquit\n' "$tmp/shot.png" >"$tmp/play.txt"
out=$("$game" --headless --data-dir "$tmp/data" --remote-config "$assets/config/remote_config.json" \
  --ads never --script "$tmp/play.txt" 2>&1); rc=$?
check "a scripted run ends well" test "$rc" -eq 0
check "it starts the first level" contains "$(cat "$tmp/data/cascade.log")" "Started level Tutorial_001"
check "a run with nothing wrong prints at most one line" test "$(grep -c . <<<"$out")" -le 1
check "it writes the screenshot" test -s "$tmp/shot.png"

printf 'until-level Level_404\n' >"$tmp/never.txt"
out=$("$game" --headless --data-dir "$tmp/data" --script "$tmp/never.txt" --frames 600 2>&1); rc=$?
check "--frames caps a waiting script" test "$rc" -eq 0
out=$("$game" --headless --data-dir "$tmp/never" --script "$tmp/never.txt" 2>&1); rc=$?
check "a level that never comes fails the run with exit 1" test "$rc" -eq 1
check "and says which" contains "$out" "$tmp/never.txt:1: the level \"Level_404\" did not come within 120 s"

out=$("$game" --headless --data-dir "$tmp/then" --autoplay-then 30 2>&1); rc=$?
check "--autoplay-then needs an --autoplay run" test "$rc" -eq 2
check "and says so" contains "$out" "--autoplay-then follows an --autoplay run"
out=$("$game" --headless --data-dir "$tmp/then" --remote-config "$assets/config/remote_config.json" --ads never \
  --autoplay 1 --autoplay-then 90 2>&1); rc=$?
check "an autoplay run goes on into the next level" test "$rc" -eq 0
check "which it starts but does not play" test "$(grep -c 'Started level' "$tmp/then/cascade.log")" -eq 2

out=$("$game" --gpu --software --data-dir "$tmp/both" 2>&1); rc=$?
check "--gpu and --software together are refused" test "$rc" -eq 2
check "with the reason" contains "$out" "--gpu and --software ask for different renderers"

echo "$failures failure(s)"
exit $((failures > 0))
