#!/usr/bin/env python3
"""Compares two PNG pictures of the same size pixel by pixel: they look the same when no channel
of any pixel differs by more than the tolerance. Standard library only.

Usage: same_look.py [--tolerance N] [--shift S] [--outliers P] A.png B.png
Prints the largest difference and how many pixels differ at all; exit 1 when a pixel differs by
more than N (default 8 of 255) or the sizes differ, 2 when a file cannot be read. With --shift S, a
pixel that differs by more than N still matches when a pixel at most S pixels away (each way) in
the other picture is within N of it, both ways round: an edge moved by under S pixels, as when
a shape is drawn with fewer, larger triangles. With --outliers P, up to P pixels may still differ by
more than N (a highlight a pixel narrower) before the pictures count as apart.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from contact_sheet import read_png  # noqa: E402


def pixels(picture):
    width, height, bpp, rows = picture
    out = []
    for row in rows:
        for x in range(width):
            pixel = row[x * bpp:x * bpp + bpp]
            out.append(pixel if bpp == 4 else pixel + b"\xff")
    return out


def distance(p, q):
    return max(abs(x - y) for x, y in zip(p, q))


def near(pixel, other, x, y, width, height, shift, tolerance):
    for ny in range(max(0, y - shift), min(height, y + shift + 1)):
        for nx in range(max(0, x - shift), min(width, x + shift + 1)):
            if distance(pixel, other[ny * width + nx]) <= tolerance:
                return True
    return False


def main(argv):
    tolerance, shift, outliers = 8, 0, 0
    while len(argv) >= 2 and argv[0] in ("--tolerance", "--shift", "--outliers"):
        try:
            value = int(argv[1])
        except ValueError:
            value = -1
        if value < 0:
            print(f"same_look: {argv[0]} wants a whole number of 0 or more, not {argv[1]!r}", file=sys.stderr)
            return 2
        if argv[0] == "--tolerance":
            tolerance = value
        elif argv[0] == "--shift":
            shift = value
        else:
            outliers = value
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
    width, height = a[:2]
    pa, pb = pixels(a), pixels(b)
    worst, differing, where, moved, beyond = 0, 0, None, 0, 0
    for index, (p, q) in enumerate(zip(pa, pb)):
        if p == q:
            continue
        differing += 1
        d = distance(p, q)
        x, y = index % width, index // width
        if d > tolerance and shift > 0:
            if near(p, pb, x, y, width, height, shift, tolerance) and near(q, pa, x, y, width, height, shift, tolerance):
                moved += 1
                continue
        beyond += d > tolerance
        if d > worst:
            worst, where = d, (x, y)
    at = f" (at {where[0]},{where[1]})" if where else ""
    shifted = f", {moved} matched within {shift} pixels" if shift > 0 else ""
    print(f"largest difference {worst}{at}, {differing} of {width * height} pixels differ{shifted}, "
          f"{beyond} by more than {tolerance}")
    return 1 if beyond > outliers else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
