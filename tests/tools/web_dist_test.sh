#!/usr/bin/env bash
# web/dist.py on a small stand-in for the built page: what the --dist folder holds, when its
# cache name changes, and that it never wipes a folder that is not an earlier --dist folder.
# Usage: web_dist_test.sh SOURCE_DIR
set -uo pipefail
source=$1
failures=0
check() {  # check NAME CONDITION-COMMAND...
  local name=$1; shift
  if "$@"; then echo "ok: $name"; else echo "FAIL: $name"; failures=$((failures + 1)); fi
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
page=$tmp/build-web/web
mkdir -p "$page"
for name in index.html index.js index.wasm index.data; do echo "$name of the first build" >"$page/$name"; done
printf 'CMAKE_PROJECT_VERSION:STATIC=4.5.6\n' >"$tmp/build-web/CMakeCache.txt"
dist() { python3 "$source/web/dist.py" --page "$page" "$@"; }
cache_of() { sed -n "s/^const CACHE = '\(.*\)';$/\1/p" "$1/sw.js"; }

dist --out "$tmp/a" >/dev/null
check "the folder holds the page, the manifest, two icons and the worker" \
  test "$(cd "$tmp/a" && ls | tr '\n' ' ')" = "icon-192.png icon-512.png index.data index.html index.js index.wasm manifest.webmanifest sw.js "
check "the manifest names the build's version, relative paths and both icon sizes" python3 - "$tmp/a/manifest.webmanifest" <<'PY'
import json, sys
m = json.load(open(sys.argv[1]))
ok = (m["version"] == "4.5.6" and m["start_url"] == "./" and m["scope"] == "./" and m["display"] == "standalone"
      and m["orientation"] == "portrait" and sorted(i["sizes"] for i in m["icons"]) == ["192x192", "512x512"]
      and all(not i["src"].startswith("/") for i in m["icons"]))
sys.exit(0 if ok else 1)
PY
first=$(cache_of "$tmp/a")
check "the cache is named by the version and a hash ($first)" grep -qE '^cascade-4\.5\.6-[0-9a-f]{12}$' <<<"$first"
check "the worker caches every file but itself, by relative path" grep -qF \
  'const FILES = ["./", "icon-192.png", "icon-512.png", "index.data", "index.html", "index.js", "index.wasm", "manifest.webmanifest"];' "$tmp/a/sw.js"

dist --out "$tmp/a" >/dev/null
check "the same build again keeps its cache name" test "$(cache_of "$tmp/a")" = "$first"
echo "changed" >>"$page/index.wasm"
dist --out "$tmp/a" >/dev/null
check "a changed file gives a new cache name over an earlier folder" test "$(cache_of "$tmp/a")" != "$first"

# Refused with a reason, and nothing of the player's folder or the earlier build lost.
mkdir -p "$tmp/mine" && echo "keep me" >"$tmp/mine/notes.txt"
refusal=$(dist --out "$tmp/mine" 2>&1)
check "a folder of other files is refused, and kept" test $? -ne 0 -a -f "$tmp/mine/notes.txt"
check "the refusal names the folder" grep -qF "$tmp/mine holds other files" <<<"$refusal"
before=$(cache_of "$tmp/a")
rm "$page/index.data"
refusal=$(dist --out "$tmp/a" 2>&1)
check "a missing file of the page is named, and the earlier folder left whole" \
  test $? -ne 0 -a "$(cache_of "$tmp/a")" = "$before" -a -f "$tmp/a/index.data"
check "the refusal names the missing file" grep -qF "$page/index.data is missing" <<<"$refusal"
echo x >"$page/index.data"
refusal=$(dist --out "$tmp/b" --version "1.x" 2>&1)
check "a version not of the form 1.2.3 is refused" test $? -ne 0 -a ! -e "$tmp/b"
rm "$tmp/build-web/CMakeCache.txt"
refusal=$(dist --out "$tmp/b" 2>&1)
check "a page without its build's cache names the cache" grep -qF "CMakeCache.txt: cannot read the build's version" <<<"$refusal"

echo "$failures failure(s)"
exit $((failures > 0))
