#!/usr/bin/env bash
# The README's first-minute pictures drawn again by this build look the same as the committed
# ones: no channel of any pixel more than 8 of 255 apart. The pictures with effects in them are
# left out, as the effects' random start differs from run to run.
# Usage: same_look_test.sh path/to/cascade path/to/source-root
set -uo pipefail
game=$1 root=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
sed "s#docs/#$tmp/#" "$root/docs/first-minute.txt" >"$tmp/script.txt"
(cd "$root" && "$game" --headless --size 360x780 --ads never --data-dir "$tmp/data" \
  --remote-config assets/config/remote_config.json --script "$tmp/script.txt") || {
  echo "FAIL: the first-minute script did not run"
  exit 1
}
failures=0
for n in 1 2 5; do
  if out=$(python3 "$root/scripts/same_look.py" --tolerance 8 "$root/docs/first-minute-$n.png" "$tmp/first-minute-$n.png"); then
    echo "ok: first-minute-$n.png: $out"
  else
    echo "FAIL: first-minute-$n.png: $out"
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
