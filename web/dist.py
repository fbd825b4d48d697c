#!/usr/bin/env python3
"""Writes the browser build as a self-contained static folder that any static host can serve:
the page, its script, module and packed data, a web app manifest with icons drawn from the game's
blocks, and a service worker that keeps the game playable offline. Every path is relative."""
import argparse
import hashlib
import json
import os
import re
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PAGE_FILES = ("index.html", "index.js", "index.wasm", "index.data")
ICONS = {192: "icon-192.png", 512: "icon-512.png"}
# The top of the game's sky (Camera::kDefaultBackgroundTop): the bar above the game and the
# splash before its first frame are the colour the game starts with.
SKY = "#1e2640"
# What a folder must hold to be taken for an older copy of this one, and replaced.
OWN_MARK = ("sw.js", "manifest.webmanifest")


class DistError(Exception):
    pass


def project_version(page):
    """The version the web build was configured with, from the project() call of CMakeLists.txt."""
    cache = os.path.join(os.path.dirname(os.path.abspath(page)), "CMakeCache.txt")
    try:
        with open(cache, encoding="utf-8") as file:
            for line in file:
                if line.startswith("CMAKE_PROJECT_VERSION:"):
                    return line.split("=", 1)[1].strip()
    except OSError as error:
        raise DistError(f"{cache}: cannot read the build's version ({error.strerror}); run scripts/web first")
    raise DistError(f"{cache}: no CMAKE_PROJECT_VERSION; run scripts/web first")


def manifest(version):
    return {
        "name": "Cascade",
        "short_name": "Cascade",
        "description": "A puzzle of sliding, merging numbered blocks.",
        "version": version,
        "id": "./",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "orientation": "portrait",
        "theme_color": SKY,
        "background_color": SKY,
        "icons": [{"src": name, "sizes": f"{size}x{size}", "type": "image/png", "purpose": "any"}
                  for size, name in ICONS.items()],
    }


def write(page, out, version=None, note=None):
    """Writes the folder `out` from the built page folder `page`; returns the cache name.
    `note`, when given, is written into index.html as a comment (a build that differs)."""
    version = version or project_version(page)
    if not re.fullmatch(r"[0-9]+(\.[0-9]+)*", version):
        raise DistError(f"the version \"{version}\" is not of the form 1.2.3")
    for name in PAGE_FILES:
        if not os.path.isfile(os.path.join(page, name)):
            raise DistError(f"{os.path.join(page, name)} is missing: run scripts/web first")
    out = os.path.abspath(out)
    if os.path.lexists(out):
        if not os.path.isdir(out):
            raise DistError(f"{out} exists and is not a folder")
        if os.listdir(out) and not all(os.path.isfile(os.path.join(out, m)) for m in OWN_MARK):
            raise DistError(f"{out} holds other files; give an empty folder or an earlier --dist folder")
    parent = os.path.dirname(out)
    os.makedirs(parent, exist_ok=True)
    # Written beside and swapped in whole, so a failed run leaves the earlier folder as it was.
    work = tempfile.mkdtemp(prefix=".dist-", dir=parent)
    try:
        for name in PAGE_FILES:
            shutil.copyfile(os.path.join(page, name), os.path.join(work, name))
        if note:
            with open(os.path.join(work, "index.html"), "a", encoding="utf-8") as file:
                file.write(f"<!-- {note.replace('--', '- -')} -->\n")
        for size, name in ICONS.items():
            shutil.copyfile(os.path.join(ROOT, "packaging", "icons", f"cascade-{size}.png"), os.path.join(work, name))
        with open(os.path.join(work, "manifest.webmanifest"), "w", encoding="utf-8") as file:
            json.dump(manifest(version), file, indent=2)
            file.write("\n")
        files = sorted(os.listdir(work))
        with open(os.path.join(HERE, "sw.js"), encoding="utf-8") as file:
            worker = file.read()
        digest = hashlib.sha256(worker.encode())
        for name in files:
            digest.update(name.encode() + b"\0")
            with open(os.path.join(work, name), "rb") as file:
                digest.update(file.read())
        cache = f"cascade-{version}-{digest.hexdigest()[:12]}"
        worker = worker.replace("@CACHE@", cache).replace("@FILES@", json.dumps(["./"] + files))
        with open(os.path.join(work, "sw.js"), "w", encoding="utf-8") as file:
            file.write(worker)
        for name in os.listdir(work):
            os.chmod(os.path.join(work, name), 0o644)
        os.chmod(work, 0o755)
        if os.path.isdir(out):
            shutil.rmtree(out)
        os.replace(work, out)
    except BaseException:
        shutil.rmtree(work, ignore_errors=True)
        raise
    return cache


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--page", default=os.path.join(ROOT, "build-web", "web"), help="the built page (build-web/web)")
    parser.add_argument("--out", required=True, help="the folder to write (replaced whole)")
    parser.add_argument("--version", help="default: the web build's project version")
    parser.add_argument("--note", help=argparse.SUPPRESS)
    args = parser.parse_args()
    try:
        cache = write(args.page, args.out, args.version, args.note)
    except (DistError, OSError) as error:
        sys.exit(f"web/dist.py: {error}")
    size = sum(os.path.getsize(os.path.join(args.out, n)) for n in os.listdir(args.out))
    print(f"web: {args.out} written, {size / 1048576:.2f} MiB, cache {cache}")


if __name__ == "__main__":
    main()
