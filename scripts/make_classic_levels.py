#!/usr/bin/env python3
"""Writes the classic game's level list, assets/levels.json, from the levels below.

The list is one JSON document stored as UTF-16 little-endian text with no byte-order mark, as the
classic game reads it. Vectors are {"x", "y", "z"} objects; a trap hole's size is 0 (simple),
1 (medium) or 2 (large). Edit the levels here and run:

    python3 scripts/make_classic_levels.py [output file]

Play area: the bar rests at y -6 and spans x -5.55..5.55; a ball rests on it at y -5.5. The bar
may rise to 2.775 above the highest goal hole (at least 10), higher ends the attempt. Every level
needs at least one player ball and one goal hole.
"""

import json
import sys
from pathlib import Path


def v(x, y, z=0.0):
    return {"x": x, "y": y, "z": z}


def ball(x):
    return {"position": v(x, 0)}


def home(x, y, a=None, b=None, speed=0.0):
    hole = {"position": v(x, y)}
    if a is not None:
        hole.update({"isMovable": True, "speed": speed, "pointA": v(*a), "pointB": v(*b)})
    return hole


def trap(x, y, size=0):
    return {"position": v(x, y), "size": size}


def peg(x, y, up, down):
    return {"position": v(x, y), "upFor": up, "downFor": down}


def side(x, y, force):
    return {"position": v(x, y), "force": force, "diffY": 2}


LEVELS = [
    # 0: the tutorial: tilt the ball into the hole beside it
    {"balls": [ball(0)], "homeHoles": [home(2.5, -5.2)]},
    # 1: lift the ball to a hole above
    {"balls": [ball(0)], "homeHoles": [home(-2.5, -2.0)]},
    # 2: a trap hole in the way
    {"balls": [ball(0)], "homeHoles": [home(3.5, -2.0)], "hexHoles": [trap(1.5, -4.2)]},
    # 3: timed pegs
    {"balls": [ball(-2)], "homeHoles": [home(3.0, -1.0)],
     "pegs": [peg(-4.0, -3.0, 2.0, 1.0), peg(1.0, -2.5, 1.5, 1.5)]},
    # 4: a goal hole that moves
    {"balls": [ball(0)], "homeHoles": [home(0, -2.0, (-3.0, -2.0), (3.0, -2.0), 0.25)]},
    # 5: an antagonist ball shares the bar
    {"balls": [ball(-1.5)], "homeHoles": [home(-3.5, -1.0)], "antogonistBalls": [{"position": v(0.2, -5.5)}]},
    # 6: small balls drop from above
    {"balls": [ball(0)], "homeHoles": [home(3.0, -2.0)],
     "smallBalls": [{"position": v(-2.0, 0)}, {"position": v(7.0, 0)}]},
    # 7: side balls come in from both edges
    {"balls": [ball(0)], "homeHoles": [home(-3.0, -2.5)],
     "smallSideBalls": [side(-3.0, -4.5, 300), side(3.0, -4.5, 250), side(2.0, -3.0, 0)]},
    # 8: trap holes of every size
    {"balls": [ball(0)], "homeHoles": [home(0, 2.0)],
     "hexHoles": [trap(-3.0, -3.5, 0), trap(3.0, -2.0, 1), trap(-2.5, 0.5, 2)]},
    # 9: two balls, two holes
    {"balls": [ball(-1.5), ball(1.5)], "homeHoles": [home(-4.0, -3.0), home(4.0, -3.0)]},
    # 10: everything at once
    {"balls": [ball(0)], "homeHoles": [home(0, 4.0, (-2.5, 4.0), (2.5, 4.0), 0.2)],
     "hexHoles": [trap(-3.5, 0.0, 1), trap(3.5, 1.5, 0)],
     "pegs": [peg(2.5, -2.0, 2.0, 2.0)],
     "antogonistBalls": [{"position": v(-1.0, -5.5)}],
     "smallBalls": [{"position": v(4.0, 0)}],
     "smallSideBalls": [side(-1.0, -4.0, 300)]},
    # 11: high up
    {"balls": [ball(1.0)], "homeHoles": [home(-1.5, 8.0)], "hexHoles": [trap(2.0, 3.0, 2)]},
]


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "assets" / "levels.json"
    # One level a line: the game logs the whole text when it reads it.
    text = '{"levels": [\n' + ",\n".join(json.dumps(level) for level in LEVELS) + "\n]}\n"
    out.write_bytes(text.encode("utf-16-le"))
    print(f"{out}: {len(LEVELS)} levels")


if __name__ == "__main__":
    main()
