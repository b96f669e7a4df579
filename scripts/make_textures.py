#!/usr/bin/env python3
"""Writes the colour schemes' pictures to assets/Textures as small RGBA PNG files.

Each scheme has a background (a flat colour with a soft grid of dots, seamless on every side so
the scrolling background can stack it) and a pennant for the level's flag. The thorn, which
looks the same in every scheme, is a spiky ball. Everything is drawn
here, antialiased by coverage, so the files can be rebuilt at any time byte for byte:

    python3 scripts/make_textures.py [output folder]

The colours match assets/Data/ColourSchemes.json.
"""

import math
import struct
import sys
import zlib
from pathlib import Path

# (background, dot) per scheme, and the flag's colour, all 0..255.
SCHEMES = [
    ((41, 46, 66), (52, 58, 82), (255, 199, 64)),     # 0 night
    ((23, 77, 84), (31, 92, 99), (255, 115, 102)),    # 1 lagoon
    ((69, 36, 77), (83, 46, 92), (102, 242, 178)),    # 2 plum
    ((31, 66, 43), (40, 80, 54), (255, 153, 51)),     # 3 forest
    ((56, 61, 71), (68, 74, 86), (255, 115, 179)),    # 4 slate
]

BACKGROUND_SIZE = 256
DOT_SPACING = 64  # divides the size, so the grid wraps without a seam
DOT_RADIUS = 9.0
FLAG_W, FLAG_H = 128, 96


def png(width, height, rgba):
    """rgba: bytes, rows from the top."""
    raw = bytearray()
    stride = width * 4
    for y in range(height):
        raw.append(0)  # no filter
        raw += rgba[y * stride:(y + 1) * stride]

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def coverage(distance_inside):
    """Share of a pixel inside an edge, from the signed distance to it (pixels)."""
    return max(0.0, min(1.0, distance_inside + 0.5))


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def background(base, dot):
    n = BACKGROUND_SIZE
    out = bytearray()
    for y in range(n):
        for x in range(n):
            # Dots on a staggered grid: every other row shifted by half a spacing.
            px, py = x + 0.5, y + 0.5
            row = math.floor(py / DOT_SPACING)
            shift = DOT_SPACING / 2 if row % 2 else 0
            cx = (math.floor((px - shift) / DOT_SPACING) + 0.5) * DOT_SPACING + shift
            cy = (row + 0.5) * DOT_SPACING
            d = math.hypot(px - cx, py - cy)
            c = mix(base, dot, coverage(DOT_RADIUS - d))
            out += bytes((*c, 255))
    return png(n, n, out)


def flag(colour):
    """A pennant pointing right from a pole on the left edge; transparent elsewhere."""
    out = bytearray()
    pole = 10
    for y in range(FLAG_H):
        for x in range(FLAG_W):
            px, py = x + 0.5, y + 0.5
            # The triangle (pole, 0) - (W, H/2) - (pole, H); distance to its slanted edges.
            half = FLAG_H / 2
            slope = half / (FLAG_W - pole)
            edge = (half - abs(py - half)) - (px - pole) * slope
            inside = edge / math.sqrt(1 + slope * slope)
            a = coverage(inside) * coverage(px - pole)
            if px < pole:
                out += bytes((245, 245, 250, 255))
            else:
                out += bytes((*colour, round(255 * a)))
    return png(FLAG_W, FLAG_H, out)


THORN_SIZE = 128
THORN_SPIKES = 9


def thorn():
    """A dark green ball with pale spikes all round, on transparency."""
    n = THORN_SIZE
    c = n / 2
    core = n * 0.26
    tip = n * 0.49
    spike, body, rim = (160, 225, 140), (54, 135, 72), (28, 82, 44)
    out = bytearray()
    for y in range(n):
        for x in range(n):
            px, py = x + 0.5 - c, y + 0.5 - c
            r = math.hypot(px, py)
            a = math.atan2(py, px)
            # Each spike narrows linearly from the core to its tip.
            phase = (a * THORN_SPIKES / (2 * math.pi)) % 1.0
            off = abs(phase - 0.5) * 2  # 0 on a spike's axis, 1 between spikes
            reach = core + (tip - core) * max(0.0, 1 - off * 1.25)
            s_cov = coverage(reach - r)
            b_cov = coverage(core - r)
            colour = mix(spike, mix(rim, body, coverage(core - 4 - r)), b_cov)
            alpha = max(s_cov, b_cov)
            out += bytes((*colour, round(255 * alpha)))
    return png(n, n, out)


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "assets" / "Textures"
    folder.mkdir(parents=True, exist_ok=True)
    for i, (base, dot, pennant) in enumerate(SCHEMES):
        (folder / f"Background_{i}.png").write_bytes(background(base, dot))
        (folder / f"Flag_{i}.png").write_bytes(flag(pennant))
    (folder / "Thorn.png").write_bytes(thorn())
    print(f"wrote {2 * len(SCHEMES) + 1} textures to {folder}")


if __name__ == "__main__":
    main()
