#!/usr/bin/env bash
# scripts/check_doc_links.py passes the tree's own docs, and fails a copy in which a page links a
# file that is not there, a section that is not there, or names a picture that is not there.
# Usage: doc_links_test.sh SOURCE_DIR
set -uo pipefail
source=$1
checker=$source/scripts/check_doc_links.py
failures=0
check() {  # check NAME CONDITION-COMMAND...
  local name=$1; shift
  if "$@"; then echo "ok: $name"; else echo "FAIL: $name"; failures=$((failures + 1)); fi
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

python3 "$checker" "$source" >"$tmp/tree.out"
check "every link of README.md and docs/*.md resolves" test $? -eq 0
grep -v ' 0 broken links$' "$tmp/tree.out"

# A small copy: one page of each kind of reference, good, then broken one way at a time.
mkdir -p "$tmp/copy/docs"
cat >"$tmp/copy/README.md" <<'MD'
# Copy
See [the board](docs/board.md#the-answer-table), ![a picture](docs/a.png) and `docs/board.md`.
A link whose text runs [over a line
break](docs/board.md), and `operator[](level)` in code, which is no link.
MD
cat >"$tmp/copy/docs/board.md" <<'MD'
# Board
## The answer table
Back to [the top](#board), [the readme](../README.md) and [the web](https://example.com/x.md).
```
[not a link](nowhere.md)
```
MD
: >"$tmp/copy/docs/a.png"
python3 "$checker" "$tmp/copy" >/dev/null
check "a copy whose links all resolve passes" test $? -eq 0

broken() {  # broken NAME SED-EXPRESSION FILE: the copy with one reference broken must fail
  local name=$1 expression=$2 file=$3
  rm -rf "$tmp/bad" && cp -r "$tmp/copy" "$tmp/bad"
  sed -i "$expression" "$tmp/bad/$file"
  python3 "$checker" "$tmp/bad" >"$tmp/bad.out"
  check "$name fails" test $? -eq 1
}
broken "a link to a missing page" 's|docs/board.md#|docs/boards.md#|' README.md
broken "a link to a missing section" 's|#the-answer-table|#the-answers|' README.md
broken "a missing picture" 's|docs/a.png|docs/b.png|' README.md
broken "a page named in backticks that is not there" 's|`docs/board.md`|`docs/bord.md`|' README.md
broken "an in-page link to a missing heading" 's|(#board)|(#top)|' docs/board.md
broken "a link whose text runs over a line break" 's|break](docs/board.md)|break](docs/bored.md)|' README.md
broken "a link up out of docs to a missing file" 's|../README.md|../READ.md|' docs/board.md
grep -q 'README.md:2: docs/boards.md#the-answer-table: no such file' <(
  sed 's|docs/board.md#|docs/boards.md#|' "$tmp/copy/README.md" >"$tmp/bad/README.md"
  cp "$tmp/copy/docs/board.md" "$tmp/bad/docs/board.md"; python3 "$checker" "$tmp/bad")
check "a broken link is named with its page and line" test $? -eq 0

if [ "$failures" -ne 0 ]; then echo "$failures check(s) failed"; exit 1; fi
echo "all checks passed"
