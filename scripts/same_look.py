#!/usr/bin/env python3
"""Compares two PNG pictures of the same size pixel by pixel: they look the same when no channel
of any pixel differs by more than the tolerance. Standard library only.

Usage: same_look.py [--tolerance N] A.png B.png
Prints the largest difference and how many pixels differ at all; exit 1 when a pixel differs by
more than N (default 8 of 255) or the sizes differ, 2 when a file cannot be read.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from contact_sheet import read_png  # noqa: E402


def channels(picture):
    width, height, bpp, rows = picture
    for row in rows:
        for x in range(width):
            pixel = row[x * bpp:x * bpp + bpp]
            yield pixel if bpp == 4 else pixel + b"\xff"


def main(argv):
    tolerance = 8
    if len(argv) >= 2 and argv[0] == "--tolerance":
        tolerance = int(argv[1])
        argv = argv[2:]
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    try:
        a, b = read_png(argv[0]), read_png(argv[1])
    except (OSError, ValueError) as error:
        print(f"same_look: {error}", file=sys.stderr)
        return 2
    if a[:2] != b[:2]:
        print(f"{argv[0]} is {a[0]}x{a[1]}, {argv[1]} is {b[0]}x{b[1]}")
        return 1
    worst, differing, where = 0, 0, None
    for index, (p, q) in enumerate(zip(channels(a), channels(b))):
        if p == q:
            continue
        differing += 1
        d = max(abs(x - y) for x, y in zip(p, q))
        if d > worst:
            worst, where = d, (index % a[0], index // a[0])
    at = f" (at {where[0]},{where[1]})" if where else ""
    print(f"largest difference {worst}{at}, {differing} of {a[0] * a[1]} pixels differ")
    return 1 if worst > tolerance else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
