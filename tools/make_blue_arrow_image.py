#!/usr/bin/env python3
"""Draws the pull-to-refresh header's arrow: resources/images/blueArrow@2x.png.

A blue arrow pointing down, a shaft with a V-shaped head in round-capped strokes, on a
transparent ground, 60x110 (a 30x55-point image at double density). Python's standard
library only; each pixel is sampled 4x4 times for smooth edges.

    tools/make_blue_arrow_image.py [OUTPUT]
"""

import pathlib
import sys

import png_art

WIDTH, HEIGHT = 60, 110
SAMPLES = 4
BLUE = (0, 122, 255)
STROKE = 4.5  # half the line width

# The strokes, end to end: the shaft, then both sides of the head meeting at its tip.
TIP = (30, 100)
STROKES = [((30, 8), TIP), ((8, 78), TIP), ((52, 78), TIP)]


def covered(x, y):
    return any(png_art.distance_to_segment(x, y, *a, *b) <= STROKE for a, b in STROKES)


def render():
    rows = bytearray()
    for py in range(HEIGHT):
        rows.append(0)  # no filter
        for px in range(WIDTH):
            hits = sum(
                covered(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                for sy in range(SAMPLES)
                for sx in range(SAMPLES)
            )
            rows += bytes(BLUE) + bytes([round(255 * hits / SAMPLES**2)])
    return bytes(rows)


def main():
    default = pathlib.Path(__file__).resolve().parent.parent / "resources/images/blueArrow@2x.png"
    output = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else default
    output.write_bytes(png_art.png(WIDTH, HEIGHT, render(), alpha=True))


if __name__ == "__main__":
    main()
