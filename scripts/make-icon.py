#!/usr/bin/env python3
"""Draws Orbelin's icon, a white feed glyph (a dot and two arcs) on an orange rounded square, and
writes it as a Windows .ico with the sizes Windows asks for at 100 % to 400 % scaling.

Plain Python, no imaging library: every pixel is sampled 4 x 4 times for smooth edges. The output
is byte-for-byte the same on every run, so the committed icon can be checked against this script.

    scripts/make-icon.py app/win32/Orbelin.ico
"""
import struct
import sys
import zlib

SIZES = [16, 20, 24, 32, 40, 48, 64, 256]
SAMPLES = 4  # per pixel and axis

TOP = (0xF8, 0x8A, 0x2B)     # orange, lighter at the top
BOTTOM = (0xE0, 0x52, 0x0E)  # and deeper at the bottom
WHITE = (0xFF, 0xFF, 0xFF)

# The glyph, in a unit square: the arcs' common centre, the dot, and each arc's inner and outer
# radius. The arcs run over the quarter up and to the right of the centre.
CENTRE = (0.27, 0.73)
DOT = 0.085
ARCS = [(0.25, 0.36), (0.45, 0.56)]
CORNER = 0.2  # radius of the square's corners


def in_square(x, y):
    """Inside the rounded square that fills the unit square."""
    cx = min(max(x, CORNER), 1 - CORNER)
    cy = min(max(y, CORNER), 1 - CORNER)
    return (x - cx) ** 2 + (y - cy) ** 2 <= CORNER ** 2 and 0 <= x <= 1 and 0 <= y <= 1


def in_glyph(x, y):
    dx = x - CENTRE[0]
    dy = CENTRE[1] - y  # up is positive
    r2 = dx * dx + dy * dy
    if r2 <= DOT * DOT:
        return True
    if dx < 0 or dy < 0:
        return False
    return any(inner * inner <= r2 <= outer * outer for inner, outer in ARCS)


def render(size):
    """Rows of (r, g, b, a) from the top, premultiplied by nothing."""
    rows = []
    step = 1.0 / (size * SAMPLES)
    for py in range(size):
        row = []
        for px in range(size):
            square = glyph = 0
            for sy in range(SAMPLES):
                y = (py * SAMPLES + sy + 0.5) * step
                for sx in range(SAMPLES):
                    x = (px * SAMPLES + sx + 0.5) * step
                    if in_square(x, y):
                        square += 1
                        if in_glyph(x, y):
                            glyph += 1
            total = SAMPLES * SAMPLES
            if square == 0:
                row.append((0, 0, 0, 0))
                continue
            t = (py + 0.5) / size
            back = [round(a + (b - a) * t) for a, b in zip(TOP, BOTTOM)]
            mix = glyph / square
            colour = [round(b + (w - b) * mix) for b, w in zip(back, WHITE)]
            row.append((*colour, round(255 * square / total)))
        rows.append(row)
    return rows


def png(rows):
    size = len(rows)
    raw = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dib(rows):
    """A 32-bit bitmap with its AND mask, as an icon directory entry holds it: bottom row first."""
    size = len(rows)
    mask_stride = ((size + 31) // 32) * 4
    pixels = bytearray()
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, (r, g, b, a) in enumerate(row):
            pixels += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                         len(pixels) + len(mask), 0, 0, 0, 0)
    return header + bytes(pixels) + bytes(mask)


def icon(sizes):
    images = []
    for size in sizes:
        rows = render(size)
        # Vista and later read PNG; the large image is far smaller that way.
        images.append((size, png(rows) if size >= 256 else dib(rows)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        dimension = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dimension, dimension, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-icon.py OUTPUT.ico")
    with open(sys.argv[1], "wb") as out:
        out.write(icon(SIZES))


if __name__ == "__main__":
    main()
