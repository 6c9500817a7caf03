#!/usr/bin/env python3
"""Draws the stream screen's no-signal picture: resources/images/noSignal.png.

A dark grey card, a camera crossed out, and the words "No signal", 320x240. Python's
standard library only; each pixel is sampled 4x4 times for smooth edges.

    tools/make_no_signal_image.py [OUTPUT]
"""

import math
import pathlib
import sys

import png_art

WIDTH, HEIGHT = 320, 240
SAMPLES = 4

BACKGROUND = (43, 43, 46)
BORDER = (70, 70, 75)
GLYPH = (160, 160, 166)
SLASH = (205, 70, 60)

# 5x7 letters, enough for the words.
FONT = {
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "o": ["00000", "00000", "01110", "10001", "10001", "10001", "01110"],
    "s": ["00000", "00000", "01111", "10000", "01110", "00001", "11110"],
    "i": ["00100", "00000", "01100", "00100", "00100", "00100", "01110"],
    "g": ["00000", "01111", "10001", "10001", "01111", "00001", "01110"],
    "n": ["00000", "00000", "10110", "11001", "10001", "10001", "10001"],
    "a": ["00000", "00000", "01110", "00001", "01111", "10001", "01111"],
    "l": ["01100", "00100", "00100", "00100", "00100", "00100", "01110"],
    " ": ["00000"] * 7,
}
TEXT = "No signal"
TEXT_SCALE = 4  # pixels per font dot
TEXT_TOP = 168


def rounded_rect(x, y, left, top, right, bottom, radius):
    """Whether (x, y) lies in the rectangle with rounded corners."""
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


# The camera: a body with a lens and a viewfinder bump, centred above the words.
BODY = (110, 62, 210, 132, 10)
BUMP = (135, 50, 170, 66, 4)
LENS = (160, 97)
LENS_OUTER, LENS_INNER, LENS_CORE = 24, 17, 8
SLASH_FROM, SLASH_TO = (98, 146), (222, 40)
SLASH_HALF_WIDTH, SLASH_GAP = 5.0, 4.0


def camera(x, y):
    if math.hypot(x - LENS[0], y - LENS[1]) <= LENS_CORE:
        return True
    lens = math.hypot(x - LENS[0], y - LENS[1])
    if LENS_INNER < lens <= LENS_OUTER:
        return False
    return rounded_rect(x, y, *BODY) or rounded_rect(x, y, *BUMP)


def text_origin():
    width = len(TEXT) * 6 * TEXT_SCALE - TEXT_SCALE
    return (WIDTH - width) / 2, TEXT_TOP


def text(x, y):
    left, top = text_origin()
    col = int((x - left) // TEXT_SCALE)
    row = int((y - top) // TEXT_SCALE)
    if x < left or y < top or row >= 7:
        return False
    index, dot = divmod(col, 6)
    if index >= len(TEXT) or dot == 5:
        return False
    return FONT[TEXT[index]][row][dot] == "1"


def colour_at(x, y):
    """The colour of the point (x, y), the last layer that covers it winning."""
    colour = BORDER
    if rounded_rect(x, y, 6, 6, WIDTH - 6, HEIGHT - 6, 14):
        colour = BACKGROUND
    slash = png_art.distance_to_segment(x, y, *SLASH_FROM, *SLASH_TO)
    # A gap around the slash keeps the glyph readable under it.
    if camera(x, y) and slash > SLASH_HALF_WIDTH + SLASH_GAP:
        colour = GLYPH
    if slash <= SLASH_HALF_WIDTH:
        colour = SLASH
    if text(x, y):
        colour = GLYPH
    return colour


def render():
    rows = []
    step = 1.0 / SAMPLES
    for py in range(HEIGHT):
        row = bytearray([0])  # filter: none
        for px in range(WIDTH):
            total = [0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at(px + (sx + 0.5) * step, py + (sy + 0.5) * step)
                    for i in range(3):
                        total[i] += c[i]
            row.extend(round(t / (SAMPLES * SAMPLES)) for t in total)
        rows.append(bytes(row))
    return b"".join(rows)


def main():
    default = pathlib.Path(__file__).resolve().parent.parent / "resources/images/noSignal.png"
    output = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else default
    output.write_bytes(png_art.png(WIDTH, HEIGHT, render(), alpha=False))
    print(output)


if __name__ == "__main__":
    main()
