#!/usr/bin/env bash
# The designer's tool on the repository's assets and on a broken copy of them.
# Usage: cascade_levels_test.sh path/to/cascade-levels path/to/assets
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

out=$("$tool" validate "$assets"); rc=$?
check "validate passes on the assets" test "$rc" -eq 0
check "validate reports no problem" contains "$out" ", 0 problems"
check "validate warns that replayed copies keep their name" contains "$out" \
  "warning: $assets/config/levels_config.json: /defaultLevels: "

cp -r "$assets" "$tmp/assets"
broken=$tmp/assets
sed -i '/"size"/d' "$broken/levels/Level_001.json"
sed -i 's/{"type":2,"position":{"x":0,"y":2}/{"type":2,"position":{"x":9,"y":2}/' "$broken/levels/Level_002.json"
sed -i '0,/"type":1,/s//"type":8,/' "$broken/levels/Level_004.json"
sed -i 's/"Level_012"/"Level_012","Level_404"/' "$broken/config/levels_config.json"
out=$("$tool" validate "$broken"); rc=$?
echo "$out"
check "validate fails on a broken copy" test "$rc" -eq 1
check "a missing size" contains "$out" \
  "$broken/levels/Level_001.json: /size: missing member \"size\", expected an integer pair"
check "a position outside the grid" contains "$out" \
  "$broken/levels/Level_002.json: /entities/0/position: expected a cell inside the 3 x 3 grid, got (9, 2)"
check "an entity type that does not exist" contains "$out" \
  "$broken/levels/Level_004.json: /entities/2/type: expected an entity type: 1 Wall, 2 Block, 3 Magnet, 4 MovingWall, 5 Lock, 6 MathGate, 7 Boss or 20 Key, got 8"
check "a group naming no level file" contains "$out" \
  "$broken/config/levels_config.json: /defaultLevels/1/levels/52: no level file named \"Level_404.json\""
check "the count of problems" contains "$out" ", 4 problems"


# A remote configuration checked against the assets: traps are warnings, refusals problems.
cat >"$tmp/traps.json" <<'JSON'
{"featureLevel":2,"levelsConfig":{"easySwipesTillReward":8,"mediumSwipesTillReward":8,"hardSwipesTillReward":8,"satisfySwipesTillReward":8,"buildTime":0.4,"disappearTime":0.4,"animateDelay":0,"timeOut":0.3,"easeOut":0,"timeIn":0.3,"easeIn":0,"horizontal":0.7,"vertical":0.45}}
JSON
out=$("$tool" validate "$assets" --remote-config "$tmp/traps.json"); rc=$?
check "a remote text with traps still validates" test "$rc" -eq 0
check "a left-out interval is a warning" contains "$out" \
  "warning: $tmp/traps.json: /levelsConfig/specialLevelIn: left out, so it reads as (0, 0)"
sed -i 's/"featureLevel":2,"levelsConfig":{/"featureLevel":3,"levelsConfig":{"specialLevelIn":{"x":4,"y":2},/' "$tmp/traps.json"
out=$("$tool" validate "$assets" --remote-config="$tmp/traps.json"); rc=$?
check "a remote text the game refuses fails validation" test "$rc" -eq 1
check "a reversed interval is named" contains "$out" \
  "$tmp/traps.json: /levelsConfig/specialLevelIn: expected 0 <= x <= y (the fewest and most ordinary levels between special levels), got (4, 2): the bounds are reversed"
check "a feature level the game refuses is named" contains "$out" "$tmp/traps.json: /featureLevel: expected a feature level"
# Texts after which the game would run out of levels, or draw nothing, are refused as problems.
stops=$tmp/stops.json
cat >"$stops" <<'JSON'
{"featureLevel":0,"levelsConfig":{"specialLevelIn":{"x":2,"y":3},"defaultLevels":"{\"list\":[{\"useInRandom\":false,\"hashCodes\":[1001,1003]}]}"}}
JSON
out=$("$tool" validate "$assets" --remote-config "$stops"); rc=$?
check "a text that runs out of ordinary levels fails validation" test "$rc" -eq 1
check "the list that runs out is named" contains "$out" \
  "$stops: /levelsConfig/defaultLevels: no ordinary level has useInRandom set"
check "left-out camera factors are named" contains "$out" \
  "$stops: /levelsConfig/horizontal: expected a camera factor from 0.1 to 1, got 0 (left out, so it reads as 0)"
echo '{"featureLevel":1,"levelsConfig":{"horizontal":0.7,"vertical":0.45,"timeIn":100000,"specialLevels":"{\"list\":[{\"useInRandom\":true,\"hashCodes\":[2005,2502]}]}"}}' >"$stops"
out=$("$tool" validate "$assets" --remote-config "$stops"); rc=$?
check "a text with only boss levels for NoBoss fails validation" test "$rc" -eq 1
check "the special list is named" contains "$out" "$stops: /levelsConfig/specialLevels: with the feature level 1 (NoBoss)"
check "a move in of 28 hours is named" contains "$out" \
  "$stops: /levelsConfig/timeIn: expected a time from 0 to 3 seconds, got 100000"
cp -r "$assets" "$tmp/bosses"
sed -i 's/"features":2/"features":1/' "$tmp/bosses/config/settings.json"
python3 - "$tmp/bosses/config/levels_config.json" <<'PY'
import json, sys
config = json.load(open(sys.argv[1]))
config["specialLevels"] = [{"useInRandom": True, "levels": ["Boss_001"]}]
json.dump(config, open(sys.argv[1], "w"))
PY
out=$("$tool" validate "$tmp/bosses"); rc=$?
check "assets with only boss levels for NoBoss fail validation" test "$rc" -eq 1
check "the assets' special list is named" contains "$out" \
  "$tmp/bosses/config/levels_config.json: /specialLevels: with the feature level 1 (NoBoss)"
sed -i 's/"features":1/"features":0/' "$tmp/bosses/config/settings.json"
echo '{"featureLevel":1,"levelsConfig":""}' >"$stops"
out=$("$tool" validate "$tmp/bosses" --remote-config "$stops"); rc=$?
check "a remote feature level the assets cannot serve is named" contains "$out" \
  "$stops: /featureLevel: the level lists the game is left with cannot serve it"

err=$("$tool" validate --remote-config 2>&1); rc=$?
check "--remote-config needs a file" test "$rc" -eq 2

out=$("$tool" order --count 3); rc=$?
check "order serves levels" test "$rc" -eq 0
check "order starts with the first tutorial" contains "$out" \
  '{"played":1,"name":"Tutorial_001","hashCode":101,"levelType":"Default","size":{"x":3,"y":3},"mutated":false,"tillSpecial":3}'
check "order prints one line a level" test "$(wc -l <<<"$out")" -eq 3

"$tool" order --data-dir "$tmp/data" --count 4 >/dev/null
out=$("$tool" order --data-dir "$tmp/data" --count 1); rc=$?
check "a kept store continues the progress" contains "$out" '{"played":5,'
out=$("$tool" order --count 12 --restart-every 5); rc=$?
check "order with restarts serves every level" test "$rc" -eq 0 -a "$(wc -l <<<"$out")" -eq 12

cat >"$tmp/remote.json" <<'JSON'
{"gameMode":1,"featureLevel":0,"allowSkip":1,"levelsConfig":{"specialLevelIn":{"x":1,"y":1},"easySwipesTillReward":8,"mediumSwipesTillReward":8,"hardSwipesTillReward":8,"satisfySwipesTillReward":8,"horizontal":0.7,"vertical":0.45,"defaultLevels":"{\"list\":[{\"useInRandom\":true,\"hashCodes\":[1003,1001]}]}"}}
JSON
out=$("$tool" order --remote-config "$tmp/remote.json" --count 3); rc=$?
check "a remote configuration is applied" test "$rc" -eq 0
check "its level list replaces the asset's" contains "$(head -2 <<<"$out")" '"name":"Level_003"'
check "feature level 0 serves no special level" test "$(grep -c '"levelType":"Default"' <<<"$out")" -eq 3

err=$("$tool" order --count many 2>&1); rc=$?
check "a bad count is refused" test "$rc" -eq 2
check "the refusal names the flag" contains "$err" '--count needs a whole number from 1 to 1000000, got "many"'
for bad in " 5" "+5" "5x" "0" "1000001"; do
  "$tool" order --count "$bad" >/dev/null 2>&1; rc=$?
  check "the count \"$bad\" is refused" test "$rc" -eq 2
done
err=$("$tool" order --frobnicate 2>&1); rc=$?
check "an unknown flag is refused" contains "$err" "unknown flag --frobnicate"
err=$("$tool" order --remote-config "$tmp/none.json" 2>&1); rc=$?
check "a missing remote file is refused" test "$rc" -eq 1
check "the refusal names the file" contains "$err" "$tmp/none.json: cannot be read"
err=$("$tool" validate "$tmp/nowhere" 2>&1); rc=$?
check "validate refuses a missing folder" test "$rc" -eq 2

# remote: a configuration served on the loopback is fetched and cached; with the server gone the
# cached copy is used; a broken address is a warning and the game still plays.
data=$tmp/data
mkdir -p "$tmp/served"
echo '{"gameMode":1,"featureLevel":2,"allowSkip":1,"levelsConfig":{"buildTime":0.3}}' >"$tmp/served/config.json"
python3 - "$tmp/served" "$tmp/port" <<'PY' &
import functools, http.server, sys
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=sys.argv[1]))
open(sys.argv[2], "w").write(str(server.server_address[1]))
server.serve_forever()
PY
server=$!
trap 'kill "$server" 2>/dev/null; rm -rf "$tmp"' EXIT
for _ in $(seq 100); do [[ -s "$tmp/port" ]] && break; sleep 0.05; done
url="http://127.0.0.1:$(cat "$tmp/port")/config.json"
out=$("$tool" remote --data-dir "$data" "$url"); rc=$?
check "remote fetches a served configuration" contains "$out" '"source":"fetched"'
check "the fetched configuration is shown" contains "$out" '"gameConfig":{"gameMode":1,"featureLevel":2,"allowSkip":1,"levelsConfig":"{\"buildTime\":0.3}"}'
check "the fetched text is cached" test -s "$data/remote-config.json"
kill "$server"; wait "$server" 2>/dev/null
out=$("$tool" remote --data-dir "$data" "$url"); rc=$?
check "with the server gone the cached copy is used" contains "$out" '"source":"cached","address":"'"$url"'","warning":"Remote configuration '"$url"
check "the cached copy still plays" test "$rc" -eq 0
out=$("$tool" remote --data-dir "$tmp/empty" "gopher://127.0.0.1/"); rc=$?
check "another scheme is refused with a warning" contains "$out" '"source":"none"'
check "the refusal says why" contains "$out" "only http and https"
check "the game plays without one" test "$rc" -eq 0
"$tool" remote --data-dir "$data" >/dev/null 2>&1; rc=$?
check "remote needs an address" test "$rc" -eq 2

# report: the fixture of the publisher's tests, with a cut last line.
cp "$(dirname "$0")/../engine/publisher/fixtures/analytics.jsonl" "$data/"
out=$("$tool" report --data-dir "$data"); rc=$?
check "report reads a damaged file" test "$rc" -eq 0
check "the table counts per tag" contains "$out" "Default level_2        1          1     100%"
check "the cut line is named" contains "$out" "analytics.jsonl:20: cut short"
out=$("$tool" report --data-dir "$data" --json); rc=$?
check "report --json prints one object" contains "$out" '"levelsStarted":3,"levelsCompleted":3'
check "rewarded skips in the JSON" contains "$out" '"rewardedSkips":1'
err=$("$tool" report --data-dir "$tmp/nowhere" 2>&1); rc=$?
check "report without a file says so" contains "$err" "$tmp/nowhere/analytics.jsonl does not exist"

if [[ $failures -ne 0 ]]; then echo "$failures checks failed"; exit 1; fi
echo "all checks passed"
