#!/usr/bin/env python3
"""Draws the project's raster artwork and writes it as PNG files into a folder.

Usage: generate_artwork.py OUTPUT_DIR [NAME...]    (all pictures, or only those named)

Standard library only. Shapes are signed distance functions in pixels; a pixel's coverage is
clamp(0.5 - distance, 0, 1), which anti-aliases edges without supersampling. Every picture is drawn
at twice the size it is shown at, so it stays sharp on 200 % displays.
"""

import math
import os
import struct
import sys
import zlib


# --- Shapes: each returns the signed distance (negative inside) from point (x, y). ---------------

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def capsule(ax, ay, bx, by, r):
    """A line from a to b with round ends, r wide on each side."""
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy or 1e-9

    def d(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - r
    return d


def rounded_box(x0, y0, x1, y1, r):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def d(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r
    return d


def polygon(points, rounding=0.0):
    """A convex or concave polygon; rounding grows it outwards with round corners."""
    n = len(points)

    def d(x, y):
        best = float("inf")
        inside = False
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)))
            best = min(best, math.hypot(x - ax - t * ex, y - ay - t * ey))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / (by - ay):
                inside = not inside
        return (-best if inside else best) - rounding
    return d


def arc(cx, cy, r, start, end, width):
    """A stroked circular arc, angles in radians clockwise from 12 o'clock, round ends."""
    ends = [(cx + r * math.sin(a), cy - r * math.cos(a)) for a in (start, end)]

    def d(x, y):
        angle = math.atan2(x - cx, cy - y) % (2 * math.pi)
        lo, hi = start % (2 * math.pi), (end - start)
        if (angle - lo) % (2 * math.pi) <= hi:
            return abs(math.hypot(x - cx, y - cy) - r) - width
        return min(math.hypot(x - px, y - py) for px, py in ends) - width
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def subtract(shape, hole):
    return lambda x, y: max(shape(x, y), -hole(x, y))


# --- Canvas --------------------------------------------------------------------------------------

class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]  # premultiplied

    def fill(self, shape, argb, bounds=None):
        """Composites the shape over what is there; bounds (x0, y0, x1, y1) limit the work."""
        a = ((argb >> 24) & 255) / 255.0
        rgb = [((argb >> s) & 255) / 255.0 for s in (16, 8, 0)]
        x0, y0, x1, y1 = bounds or (0, 0, self.width, self.height)
        for y in range(max(0, int(y0)), min(self.height, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.width, int(math.ceil(x1)))):
                cover = min(1.0, max(0.0, 0.5 - shape(x + 0.5, y + 0.5))) * a
                if cover > 0.0:
                    p = self.pixels[y * self.width + x]
                    keep = 1.0 - cover
                    p[0] = rgb[0] * cover + p[0] * keep
                    p[1] = rgb[1] * cover + p[1] * keep
                    p[2] = rgb[2] * cover + p[2] * keep
                    p[3] = cover + p[3] * keep

    def paste(self, other, top):
        for y in range(other.height):
            row = (top + y) * self.width
            self.pixels[row:row + other.width] = other.pixels[y * other.width:(y + 1) * other.width]

    def png(self):
        rows = bytearray()
        for y in range(self.height):
            rows.append(0)
            for p in self.pixels[y * self.width:(y + 1) * self.width]:
                alpha = p[3]
                if alpha <= 0.0:
                    rows += b"\0\0\0\0"
                else:
                    rows += bytes(min(255, int(round(c / alpha * 255))) for c in p[:3])
                    rows.append(min(255, int(round(alpha * 255))))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


WHITE = 0xffffffff
BLUE = 0xffa5d2ff
LIGHT = 0xfff1f1f1


# --- Dialog icons (48 x 48, warning 56 x 48) ------------------------------------------------------

def information_icon():
    c = Canvas(48, 48)
    c.fill(circle(24, 24, 22), 0xff3a9d5d)
    c.fill(circle(24, 13.5, 3.2), WHITE)
    c.fill(capsule(24, 21, 24, 36, 3), WHITE)
    return c


def warning_icon():
    c = Canvas(56, 48)
    c.fill(polygon([(28, 5), (52, 44), (4, 44)], 3), 0xffe8b62c)
    c.fill(capsule(28, 17, 28, 31, 3), 0xff2e2e2e)
    c.fill(circle(28, 38, 3), 0xff2e2e2e)
    return c


def error_icon():
    c = Canvas(48, 48)
    c.fill(circle(24, 24, 22), 0xffd0463b)
    c.fill(capsule(13, 24, 35, 24, 3.5), WHITE)
    return c


# --- Icons of the information buttons (28 x 28, used as masks) ------------------------------------

def gear_icon():
    c = Canvas(28, 28)
    teeth = [rounded_box(12, 1.5, 16, 8, 1.2)]
    for k in range(1, 8):
        a = k * math.pi / 4
        sa, ca = math.sin(a), math.cos(a)
        # the first tooth turned about the centre
        teeth.append(lambda x, y, sa=sa, ca=ca: teeth[0](14 + (x - 14) * ca + (y - 14) * sa,
                                                         14 - (x - 14) * sa + (y - 14) * ca))
    c.fill(subtract(union(circle(14, 14, 9.5), *teeth), circle(14, 14, 4)), WHITE)
    return c


def question_mark_icon():
    c = Canvas(28, 28)
    c.fill(union(arc(14, 10, 6, -math.pi * 0.45, math.pi * 0.75, 1.9),
                 capsule(14 + 6 * math.sin(math.pi * 0.75), 10 - 6 * math.cos(math.pi * 0.75), 14, 17.5, 1.9)),
           WHITE)
    c.fill(circle(14, 23, 2.2), WHITE)
    return c


# --- Icon of the microtuning view button (40 x 40, used as a mask): three sliders, set apart -------

def microtuning_icon():
    c = Canvas(40, 40)
    for x, knob in ((11, 25), (20, 13), (29, 21)):
        c.fill(capsule(x, 7, x, 33, 1.2), WHITE)
        c.fill(circle(x, knob, 4), WHITE)
    return c


# --- Application logo (140 x 56): a wave over the word MELVORA in a monoline capital face ---------

LETTERS = {  # strokes in a 10 x 20 box
    "M": [(0, 20, 0, 0), (0, 0, 5, 12), (5, 12, 10, 0), (10, 0, 10, 20)],
    "E": [(9, 0, 0, 0), (0, 0, 0, 20), (0, 20, 9, 20), (0, 10, 7, 10)],
    "L": [(0, 0, 0, 20), (0, 20, 9, 20)],
    "V": [(0, 0, 5, 20), (5, 20, 10, 0)],
    "R": [(0, 20, 0, 0), (0, 0, 6, 0), (6, 10, 0, 10), (5, 10, 10, 20)],
    "A": [(0, 20, 5, 0), (5, 0, 10, 20), (2, 13, 8, 13)],
}


def app_logo():
    c = Canvas(140, 56)
    scale, width = 1.15, 1.6
    strokes = []
    left, top, advance = 7, 26, 18.5
    for i, letter in enumerate("MELVORA"):
        x = left + i * advance
        if letter == "O":
            strokes.append(lambda px, py, x=x: abs(rounded_box(x, top, x + 10 * scale, top + 20 * scale, 5 * scale)(px, py)) - width)
            continue
        for ax, ay, bx, by in LETTERS[letter]:
            strokes.append(capsule(x + ax * scale, top + ay * scale, x + bx * scale, top + by * scale, width))
        if letter == "R":
            strokes.append(arc(x + 6 * scale, top + 5 * scale, 5 * scale, 0, math.pi, width))
    c.fill(union(*strokes), LIGHT, (0, top - 4, 140, top + 20 * scale + 4))

    def wave(x, y):
        return abs(y - (13 + 6 * math.sin((x - 8) / 124 * 4 * math.pi) * math.sin((x - 8) / 124 * math.pi))) - 1.5
    c.fill(lambda x, y: max(wave(x, y) * 0.8, abs(x - 70) - 62), BLUE, (0, 3, 140, 23))
    return c


# --- Learn-key sprite sheet: 62 frames of 180 x 42 stacked from the top ---------------------------

FRAME_W, FRAME_H, FRAMES, BARS = 180, 42, 62, 12


def bar_heights(frame):
    """Twelve level bars; frames 1 to 59 run a travelling pulse, 0 and 60 rest, 61 is the result."""
    if frame in (0, 60, 61):
        return [0.18] * BARS
    phase = (frame - 1) / 59.0 * 2 * math.pi
    return [0.18 + 0.82 * (0.5 + 0.5 * math.sin(phase * 2 - i * 0.7)) ** 2 for i in range(BARS)]


def learn_key_frame(frame):
    c = Canvas(FRAME_W, FRAME_H)
    pitch, bar_w, base = 12.0, 3.0, FRAME_H - 7
    left = (FRAME_W - pitch * (BARS - 1)) / 2
    heights = bar_heights(frame)
    # The result frame lies under the result text: dim bars only, the apply button has the tick.
    colour = 0xff4d4d4d if frame == 61 else BLUE
    for i, h in enumerate(heights):
        x = left + i * pitch
        top = base - h * 28
        c.fill(capsule(x, base, x, top, bar_w / 2), colour, (x - 3, top - 3, x + 3, base + 3))
    return c


def learn_key_sheet():
    sheet = Canvas(FRAME_W, FRAME_H * FRAMES)
    for frame in range(FRAMES):
        sheet.paste(learn_key_frame(frame), frame * FRAME_H)
    return sheet


# --- Learn-key buttons (66 x 66, shown at 33 x 33 around a 23 x 23 area): a cross, and a tick -----

def learn_key_cancel_icon():
    c = Canvas(66, 66)
    c.fill(circle(33, 33, 17), 0xff2e2e2e)
    c.fill(union(capsule(27, 27, 39, 39, 2.4), capsule(39, 27, 27, 39, 2.4)), 0xff9c9c9c)
    return c


def learn_key_apply_icon():
    c = Canvas(66, 66)
    c.fill(circle(33, 33, 17), 0xff2e2e2e)
    c.fill(union(capsule(25, 34, 31, 40, 2.4), capsule(31, 40, 42, 26, 2.4)), BLUE)
    return c


PICTURES = {
    "DialogInformation.png": information_icon,
    "DialogWarning.png": warning_icon,
    "DialogError.png": error_icon,
    "GearIcon.png": gear_icon,
    "QuestionMarkIcon.png": question_mark_icon,
    "MicrotuningIcon.png": microtuning_icon,
    "AppLogo.png": app_logo,
    "LearnKeyCancelIcon.png": learn_key_cancel_icon,
    "LearnKeyApplyIcon.png": learn_key_apply_icon,
    "LearnKeySprites.png": learn_key_sheet,
}


def main():
    out, names = sys.argv[1], sys.argv[2:] or list(PICTURES)
    os.makedirs(out, exist_ok=True)
    for name in names:
        draw = PICTURES[name]
        with open(os.path.join(out, name), "wb") as f:
            f.write(draw().png())


if __name__ == "__main__":
    main()
