#!/usr/bin/env python3
"""Puts PNG pictures side by side on one sheet, each scaled to the same height and labelled
underneath, with nothing beyond Python's standard library.

Usage: contact_sheet.py OUT.png HEIGHT COLUMNS LABEL=IN.png [LABEL=IN.png ...]
A label may use digits, the letters a-z, 'x', '.', ':' and spaces.
"""
import struct
import sys
import zlib

BACKGROUND = (17, 19, 28)
INK = (225, 230, 245)
GAP = 16
LABEL_SCALE = 3

# A 3 x 5 font: each glyph is five rows of three bits.
FONT = {
    "0": "111101101101111", "1": "010110010010111", "2": "111001111100111", "3": "111001111001111",
    "4": "101101111001001", "5": "111100111001111", "6": "111100111101111", "7": "111001001010010",
    "8": "111101111101111", "9": "111101111001111", "x": "000101010101000", ".": "000000000000010",
    ":": "000010000010000", " ": "000000000000000", "a": "000011101101011", "b": "100111101101111",
    "c": "000111100100111", "d": "001111101101111", "e": "000111111100111", "f": "011100110100100",
    "g": "000111101111001", "h": "100111101101101", "i": "010000010010010", "j": "001000001101111",
    "k": "100101110101101", "l": "110010010010111", "m": "000111111101101", "n": "000110101101101",
    "o": "000111101101111", "p": "000111101111100", "q": "000111101111001", "r": "000111100100100",
    "s": "000011110001110", "t": "010111010010011", "u": "000101101101111", "v": "000101101101010",
    "w": "000101101111111", "y": "000101111001111", "z": "000111010100111",
}


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    if header is None:
        raise ValueError(f"{path}: no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError(f"{path}: only 8-bit RGB or RGBA without interlacing is read here")
    bpp = 3 if colour == 2 else 4
    stride = width * bpp
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif kind == 2:
            line = bytearray((a + b) & 255 for a, b in zip(line, previous))
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = previous[i]
                c = previous[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        elif kind != 0:
            raise ValueError(f"{path}: row {y} has the unknown filter {kind}")
        rows.append(line)
        previous = line
    return width, height, bpp, rows


def scaled(picture, target_height):
    """The picture at target_height rows, each output pixel the mean of a 2 x 2 sample grid."""
    width, height, bpp, rows = picture
    k = height / target_height
    target_width = max(1, round(width * k ** -1))
    out = []
    for y in range(target_height):
        ys = [min(height - 1, int((y + f) * k)) for f in (0.25, 0.75)]
        line = bytearray(target_width * 3)
        for x in range(target_width):
            xs = [min(width - 1, int((x + f) * k)) * bpp for f in (0.25, 0.75)]
            for channel in range(3):
                total = sum(rows[yy][xx + channel] for yy in ys for xx in xs)
                line[x * 3 + channel] = total // 4
        out.append(line)
    return target_width, out


def text_width(text):
    return len(text) * 4 * LABEL_SCALE


def draw_text(canvas, x0, y0, text):
    for n, char in enumerate(text.lower()):
        glyph = FONT.get(char, FONT[" "])
        for row in range(5):
            for col in range(3):
                if glyph[row * 3 + col] == "1":
                    for dy in range(LABEL_SCALE):
                        for dx in range(LABEL_SCALE):
                            x = x0 + (n * 4 + col) * LABEL_SCALE + dx
                            y = y0 + row * LABEL_SCALE + dy
                            canvas[y][x * 3:x * 3 + 3] = bytes(INK)


def write_png(path, width, rows):
    raw = b"".join(b"\x00" + bytes(line) for line in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, len(rows), 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def main(argv):
    if len(argv) < 5:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out, height, columns = argv[1], int(argv[2]), int(argv[3])
    cells = []
    for entry in argv[4:]:
        label, sep, path = entry.partition("=")
        if not sep:
            print(f"contact_sheet: {entry!r} is not LABEL=FILE.png", file=sys.stderr)
            return 2
        try:
            cells.append((label, scaled(read_png(path), height)))
        except (OSError, ValueError, zlib.error) as error:
            print(f"contact_sheet: {error}", file=sys.stderr)
            return 1
    label_height = 5 * LABEL_SCALE + 12
    grid = [cells[i:i + columns] for i in range(0, len(cells), columns)]
    sheet_width = max(sum(max(w, text_width(l)) for l, (w, _) in row) + GAP * (len(row) + 1) for row in grid)
    sheet_height = len(grid) * (height + label_height + GAP) + GAP
    canvas = [bytearray(bytes(BACKGROUND) * sheet_width) for _ in range(sheet_height)]
    y = GAP
    for row in grid:
        x = GAP
        for label, (width, picture) in row:
            cell = max(width, text_width(label))
            left = x + (cell - width) // 2
            for dy, line in enumerate(picture):
                canvas[y + dy][left * 3:(left + width) * 3] = line
            draw_text(canvas, x + (cell - text_width(label)) // 2, y + height + 8, label)
            x += cell + GAP
        y += height + label_height + GAP
    write_png(out, sheet_width, canvas)
    print(f"contact_sheet: {out} ({sheet_width} x {sheet_height}, {len(cells)} pictures)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
