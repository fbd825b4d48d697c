#!/usr/bin/env python3
"""Crops the block nearest the middle of a screenshot of the game, with a margin of the board
around it, into a square and writes it scaled to every icon size: cascade-SIZE.png."""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
from cdp import Png  # noqa: E402

SIZES = (48, 64, 128, 192, 256, 512)
STEP = 4  # the search for blocks looks at every fourth pixel


def is_block(pixel):
    # The blocks' bright pastel faces; the board, the floor and the background are dull.
    return max(pixel) > 150 and max(pixel) - min(pixel) > 60


def blocks(shot):
    """Bounding boxes (left, top, right, bottom) of the connected block-coloured areas."""
    columns, rows = shot.width // STEP, shot.height // STEP
    mask = [[is_block(shot.pixel(x * STEP, y * STEP)) for x in range(columns)] for y in range(rows)]
    seen, boxes = set(), []
    for y in range(rows):
        for x in range(columns):
            if not mask[y][x] or (x, y) in seen:
                continue
            stack, box, count = [(x, y)], [x, y, x, y], 0
            seen.add((x, y))
            while stack:
                cx, cy = stack.pop()
                count += 1
                box = [min(box[0], cx), min(box[1], cy), max(box[2], cx), max(box[3], cy)]
                for nx, ny in ((cx + 1, cy), (cx - 1, cy), (cx, cy + 1), (cx, cy - 1)):
                    if 0 <= nx < columns and 0 <= ny < rows and mask[ny][nx] and (nx, ny) not in seen:
                        seen.add((nx, ny))
                        stack.append((nx, ny))
            if count > 400:  # a block, not a particle or a highlight
                boxes.append(tuple(v * STEP for v in box))
    return boxes


def scaled(shot, left, top, side, size):
    """The square (left, top, side) averaged down to size x size RGB rows."""
    rows = []
    for y in range(size):
        y0, y1 = top + y * side // size, top + (y + 1) * side // size
        row = bytearray()
        for x in range(size):
            x0, x1 = left + x * side // size, left + (x + 1) * side // size
            total, n = [0, 0, 0], 0
            for sy in range(y0, max(y1, y0 + 1)):
                for sx in range(x0, max(x1, x0 + 1)):
                    p = shot.pixel(sx, sy)
                    total[0] += p[0]
                    total[1] += p[1]
                    total[2] += p[2]
                    n += 1
            row += bytes((t + n // 2) // n for t in total)
        rows.append(bytes(row))
    return rows


def write_png(path, rows):
    size = len(rows)
    raw = b"".join(b"\0" + row for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as file:
        file.write(data)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_icons.py SCREENSHOT.png OUTPUT_FOLDER")
    with open(sys.argv[1], "rb") as file:
        shot = Png(file.read())
    found = blocks(shot)
    if not found:
        sys.exit(f"make_icons.py: no block found in {sys.argv[1]}")
    middle = (shot.width / 2, shot.height / 2)
    left, top, right, bottom = min(found, key=lambda b: ((b[0] + b[2]) / 2 - middle[0]) ** 2 +
                                   ((b[1] + b[3]) / 2 - middle[1]) ** 2)
    side = int(max(right - left, bottom - top) * 1.35)
    cx, cy = (left + right) // 2, (top + bottom) // 2
    x0 = max(0, min(shot.width - side, cx - side // 2))
    y0 = max(0, min(shot.height - side, cy - side // 2))
    os.makedirs(sys.argv[2], exist_ok=True)
    for size in SIZES:
        path = os.path.join(sys.argv[2], f"cascade-{size}.png")
        write_png(path, scaled(shot, x0, y0, side, size))
        print(f"make_icons.py: {path} from the block at ({cx}, {cy}), a square of {side} px")


if __name__ == "__main__":
    main()
