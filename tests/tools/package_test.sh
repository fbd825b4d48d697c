#!/usr/bin/env bash
# The desktop package as a player's machine gets it: CPack makes the .deb from the Release tree
# (nothing is rebuilt), dpkg unpacks it into a temporary root, and the installed game must play
# from there on its installed assets alone, with its menu entry and AppStream metadata valid.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$1 source=$2
failures=0
check() {  # check NAME CONDITION-COMMAND...
  local name=$1; shift
  if "$@"; then echo "ok: $name"; else echo "FAIL: $name"; failures=$((failures + 1)); fi
}

# The validators come with scripts/setup; where it cannot install them (no root, no sudo), the
# test cannot judge the package and says so.
missing=()
for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  if [[ $(id -u) -eq 0 ]] || command -v sudo >/dev/null; then
    "$source/scripts/setup" >&2 || { echo "FAIL: scripts/setup could not install ${missing[*]}"; exit 1; }
  else
    echo "skipped: ${missing[*]} missing, and without root or sudo scripts/setup cannot install them"
    exit 77
  fi
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if ! cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log"
  echo "FAIL: cpack made no package"
  exit 1
fi
deb=$(ls "$tmp"/out/*.deb 2>/dev/null | head -1)
check "cpack made a .deb" test -f "$deb"
[[ -f "$deb" ]] || exit 1
root=$tmp/root
dpkg -x "$deb" "$root"
game=$root/usr/bin/cascade

# One version everywhere: the program, the package and the AppStream release.
version=$("$game" --version | sed -n 's/^cascade //p')
check "--version prints a version" test -n "$version"
check "the package's version is the program's ($version)" test "$(dpkg-deb -f "$deb" Version)" = "$version"
check "the AppStream release is the program's version" \
  grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/com.cascade.game.metainfo.xml"

# The dependencies are the packages of the libraries the binaries link, found by dpkg-shlibdeps.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libsqlite3-0 libcurl4 libc6; do
  check "the package depends on $package" grep -q "\b$package\b" <<<"$depends"
done
check "the package depends on a font the game draws its text with" grep -q "fonts-quicksand" <<<"$depends"

for file in bin/cascade-levels share/cascade/levels/Tutorial_001.json share/cascade/config/settings.json \
            share/applications/com.cascade.game.desktop; do
  check "the package holds /usr/$file" test -f "$root/usr/$file"
done
# Every icon is a PNG of the size its hicolor folder names.
for size in 48 64 128 256 512; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/com.cascade.game.png
  check "the ${size}x${size} icon is a PNG of that size" python3 - "$icon" "$size" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read(24)
size = int(sys.argv[2])
sys.exit(0 if data[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", data[16:24]) == (size, size) else 1)
PY
done
check "the menu entry is valid (desktop-file-validate)" desktop-file-validate "$root/usr/share/applications/com.cascade.game.desktop"
check "the AppStream metadata is valid (appstreamcli validate)" \
  appstreamcli validate --no-net "$root/usr/share/metainfo/com.cascade.game.metainfo.xml"

# The installed game plays two levels from the temporary root, run from elsewhere, on the
# assets installed beside it: never on the tree it was built from.
(cd "$tmp" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$game" --headless --autoplay 2 \
  --data-dir "$tmp/data" >"$tmp/play.out" 2>"$tmp/play.err")
rc=$?
check "the installed game plays two levels" test "$rc" -eq 0 -a "$(grep -c '"won":true' "$tmp/play.out")" -eq 2
[[ $rc -eq 0 ]] || cat "$tmp/play.err"
check "the installed game reads the installed assets" \
  grep -qF "Assets from $root/usr/share/cascade" "$tmp/data/cascade.log"
check "the installed designer's tool validates the installed assets" \
  bash -c "'$root/usr/bin/cascade-levels' validate 2>&1 | grep -q '^$root/usr/share/cascade: .* 0 problems'"

echo "$failures failure(s)"
exit $((failures > 0))
