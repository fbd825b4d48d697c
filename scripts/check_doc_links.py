#!/usr/bin/env python3
"""Every relative link and picture of the docs names a file that exists.

Usage: check_doc_links.py ROOT
Reads ROOT/README.md and ROOT/docs/*.md. A link or picture `[..](target)` whose target is not a
web, mail or in-page address must name an existing file relative to the page; a `#section` after a
page's name must be one of that page's headings (as GitHub turns headings into anchors), and so
must a bare `#section` on the page itself. A docs page named in backticks (`docs/NAME.md`, .png,
.txt) must exist too. Prints every broken one as PAGE:LINE: what, and exits 1 when there is one.
"""

import os
import re
import sys

LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
NAMED = re.compile(r"`(docs/[A-Za-z0-9_./-]+\.(?:md|png|txt))`")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
FENCE = re.compile(r"^\s*(```|~~~)")


def anchors(path, cache={}):
    """The anchors of a page's headings, as GitHub makes them."""
    if path in cache:
        return cache[path]
    found, counts, fenced = set(), {}, False
    with open(path, encoding="utf-8") as page:
        for line in page:
            if FENCE.match(line):
                fenced = not fenced
                continue
            m = None if fenced else HEADING.match(line)
            if not m:
                continue
            text = re.sub(r"[`*_]|\[([^\]]*)\]\([^)]*\)", r"\1", m.group(2)).strip().lower()
            slug = re.sub(r"[^\w\- ]", "", text).replace(" ", "-")
            n = counts.get(slug, 0)
            counts[slug] = n + 1
            found.add(slug if n == 0 else f"{slug}-{n}")
    cache[path] = found
    return found


def blank(match):
    """The match replaced by spaces, its line breaks kept, so offsets still give line numbers."""
    return re.sub(r"[^\n]", " ", match.group(0))


def check_page(root, page):
    problems = []
    here = os.path.dirname(page)
    shown = os.path.relpath(page, root)
    with open(page, encoding="utf-8") as text:
        lines = text.read().split("\n")
    fenced = False
    for i, line in enumerate(lines):
        if FENCE.match(line):
            fenced = not fenced
            lines[i] = ""
        elif fenced:
            lines[i] = ""
    text = "\n".join(lines)
    line_of = lambda offset: text.count("\n", 0, offset) + 1
    for m in NAMED.finditer(text):
        if not os.path.exists(os.path.join(root, m.group(1))):
            problems.append(f"{shown}:{line_of(m.start())}: {m.group(1)}: no such file")
    # Code spans hold brackets that are no links (`operator[](level)`); a link's text may run
    # over a line break.
    for m in LINK.finditer(re.sub(r"`[^`]*`", blank, text)):
        target = m.group(1)
        if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.I):
            continue  # https:, mailto: and the like
        name, _, section = target.partition("#")
        file = os.path.normpath(os.path.join(here, name)) if name else page
        where = f"{shown}:{line_of(m.start())}: {target}"
        if not os.path.exists(file):
            problems.append(f"{where}: no such file")
        elif section and file.endswith(".md") and section.lower() not in anchors(file):
            problems.append(f"{where}: no heading with that anchor")
    return sorted(problems, key=lambda p: int(p.split(":")[1]))


def main():
    if len(sys.argv) != 2:
        print("usage: check_doc_links.py ROOT", file=sys.stderr)
        return 2
    root = sys.argv[1]
    docs = os.path.join(root, "docs")
    pages = [os.path.join(root, "README.md")]
    pages += sorted(os.path.join(docs, n) for n in os.listdir(docs) if n.endswith(".md"))
    problems = [p for page in pages if os.path.exists(page) for p in check_page(root, page)]
    for p in problems:
        print(p)
    print(f"{len(pages)} pages checked, {len(problems)} broken links")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
