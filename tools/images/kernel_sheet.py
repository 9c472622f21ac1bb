#!/usr/bin/env python3
"""Draws Kernel/images/sheet.bmp: the kernel's own pictures, each in a one-pixel frame.

The frame's colour (magenta) is the pattern's transparent colour, the background is
white, and the host cuts the sheet into patterns in reading order:
0 ball, 1 star, 2 block, 3 arrow, 4 ghost, 5 coin.
Run it from the repository's top folder; it rewrites the file.
"""
import math
import struct

SIZE = 32
STEP = SIZE + 4
COUNT = 6
WIDTH = COUNT * STEP + 1
HEIGHT = SIZE + 4
WHITE = (255, 255, 255)
KEY = (255, 0, 255)


def inside(kind, x, y):
    """The colour of pixel (x, y) of picture kind, or None for transparent."""
    cx = cy = (SIZE - 1) / 2
    dx, dy = x - cx, y - cy
    r = math.hypot(dx, dy)
    if kind == 0:  # ball: a red disc with a light spot
        if r > 14.5:
            return None
        return (255, 200, 200) if math.hypot(dx + 5, dy + 5) < 4 else (220, 40, 40)
    if kind == 1:  # star: five points
        a = math.atan2(dy, dx) + math.pi / 2
        reach = 8 + 7 * abs(math.cos(a * 5 / 2))
        return (250, 210, 40) if r <= reach else None
    if kind == 2:  # block: a bevelled blue square
        if x < 2 or y < 2 or x > 29 or y > 29:
            return None
        if x < 5 or y < 5:
            return (120, 160, 255)
        if x > 26 or y > 26:
            return (20, 40, 120)
        return (50, 90, 220)
    if kind == 3:  # arrow pointing right
        if 10 <= y <= 21 and 2 <= x <= 18:
            return (40, 200, 80)
        if x >= 18 and abs(dy) <= (30 - x) * 1.2:
            return (40, 200, 80)
        return None
    if kind == 4:  # ghost: a white round top, a wavy hem and two eyes
        if y < 16 and r > 13:
            return None
        if y >= 16 and (abs(dx) > 13 or y > 27 + 2 * math.sin(x / 2.0)):
            return None
        for ex in (10, 20):
            if math.hypot(x - ex, y - 13) < 3:
                return (30, 30, 60)
        return (240, 240, 250)
    if kind == 5:  # coin: a gold ring
        if r > 11 or r < 0:
            return None
        return (255, 230, 120) if r < 7 else (200, 150, 20)
    return None


def pixel(x, y):
    i, fx = divmod(x - 1, STEP)
    fy = y - 1
    if i >= COUNT or fx > SIZE + 1 or fy < 0 or fy > SIZE + 1:
        return WHITE
    if fx in (0, SIZE + 1) or fy in (0, SIZE + 1):
        return KEY
    return inside(i, fx - 1, fy - 1) or KEY


def main():
    row_bytes = (WIDTH * 3 + 3) // 4 * 4
    data = bytearray()
    for y in reversed(range(HEIGHT)):  # bottom-up rows
        row = bytearray()
        for x in range(WIDTH):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(row_bytes - len(row))
        data += row
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, WIDTH, HEIGHT, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open('Kernel/images/sheet.bmp', 'wb') as f:
        f.write(header + info + data)


if __name__ == '__main__':
    main()
