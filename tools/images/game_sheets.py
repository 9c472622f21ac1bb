#!/usr/bin/env python3
"""Draws the pattern sheets of the sample games into Usr/images/.

Each picture sits in a one-pixel frame on a white background. The frame's colour
(magenta) is the picture's transparent colour, and the host cuts a sheet into
patterns in reading order, so the order of each list below is the pattern order the
games count on:

  shooter.bmp  0 ship, 1 saucer, 2 bug, 3 shot, 4 enemy shot,
               5 6 7 explosion (small to large), 8 life icon
  puzzle.bmp   0 floor, 1 wall, 2 goal, 3 crate, 4 crate on a goal, 5 robot
  mole.bmp     0 hole, 1 mole, 2 bonked mole, 3 mallet, 4 golden mole

Run it from the repository's top folder; it rewrites the three files.
"""
import math
import os
import struct

WHITE = (255, 255, 255)
KEY = (255, 0, 255)
GAP = 2  # background columns between two frames


def mix(a, b, t):
    """Colour a blended towards b by t (0 .. 1)."""
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def shade(c, f):
    """Colour c made lighter (f > 0) or darker (f < 0)."""
    return mix(c, (255, 255, 255), f) if f > 0 else mix(c, (0, 0, 0), -f)


# ---- shooter ----

def ship(x, y, w, h):
    cx = (w - 1) / 2
    dx = abs(x - cx)
    if y >= 24 and 4 <= dx <= 7 and y <= 29:  # engine flames
        return mix((255, 240, 120), (255, 90, 20), (y - 24) / 5)
    if y < 4 or y > 25:
        return None
    body = dx <= (y - 2) * 0.35 + 1 and y <= 24  # the nose widens downwards
    wing = y >= 14 and dx <= 14 - (24 - y) * 0.6 and y <= 23
    if not (body or wing):
        return None
    if body and 9 <= y <= 14 and dx <= 1.6:  # cockpit
        return (120, 230, 255) if y < 12 else (40, 140, 220)
    base = (200, 210, 235) if body else (60, 100, 200)
    if x < cx:
        base = shade(base, 0.25)
    if wing and y == 23:
        base = (230, 60, 60)
    return base


def saucer(x, y, w, h):
    cx, cy = (w - 1) / 2, (h - 1) / 2 + 2
    ex, ey = (x - cx) / 15, (y - cy) / 6
    dome = math.hypot((x - cx) / 7, (y - (cy - 5)) / 6)
    if dome <= 1 and y <= cy - 1:
        return shade((150, 255, 170), 0.5 - dome * 0.6)
    if ex * ex + ey * ey <= 1:
        if abs(y - cy) <= 1 and int(x) % 6 in (1, 2):
            return (255, 230, 80)
        return shade((220, 50, 60), -0.4 * ey)
    return None


def bug(x, y, w, h):
    cx, cy = (w - 1) / 2, (h - 1) / 2
    dx, dy = x - cx, y - cy
    r = math.hypot(dx, dy * 1.2)
    legs = abs(dx) >= 9 and abs(dx) <= 15 and int(abs(dx) + dy) % 5 == 0 and abs(dy) < 9
    if r <= 10:
        if math.hypot(abs(dx) - 4, dy + 3) < 2.6:
            return (255, 255, 255) if math.hypot(abs(dx) - 4.5, dy + 3.5) > 1.2 else (20, 20, 20)
        return shade((60, 190, 80), 0.3 - r / 25)
    if legs:
        return (30, 110, 50)
    return None


def shot(x, y, w, h):
    cx = (w - 1) / 2
    dx = abs(x - cx)
    if dx > 3 - (y / h) * 1.5:
        return None
    return mix((255, 255, 220), (255, 200, 40), dx / 3 + y / (2 * h))


def enemy_shot(x, y, w, h):
    c = (w - 1) / 2
    r = math.hypot(x - c, y - c)
    if r > w / 2:
        return None
    return mix((255, 240, 255), (255, 60, 160), r / (w / 2))


def explosion(stage):
    def draw(x, y, w, h):
        c = (w - 1) / 2
        r = math.hypot(x - c, y - c)
        outer = 6 + stage * 4.5
        wobble = 1.5 * math.sin(math.atan2(y - c, x - c) * 7 + stage)
        if r > outer + wobble:
            return None
        inner = outer - 4 - stage
        if stage == 2 and r < inner:
            return None  # the last stage is a fading ring
        return mix((255, 255, 200), (230, 60, 20), r / (outer + 1))
    return draw


def life(x, y, w, h):
    return ship(x * 2, y * 2, w * 2, h * 2)


# ---- puzzle ----

def floor(x, y, w, h):
    base = (70, 64, 82) if (x // 16 + y // 16) % 2 == 0 else (76, 70, 90)
    if x % 16 == 0 or y % 16 == 0:
        base = shade(base, -0.2)
    return base


def wall(x, y, w, h):
    row = y // 8
    off = 0 if row % 2 == 0 else 8
    if y % 8 == 7 or (x + off) % 16 == 15:
        return (60, 40, 36)
    base = (168, 84, 60)
    if y % 8 == 0 or (x + off) % 16 == 0:
        return shade(base, 0.3)
    return base


def goal(x, y, w, h):
    c = (w - 1) / 2
    r = math.hypot(x - c, y - c)
    if 6 <= r <= 9:
        return (250, 210, 60)
    if r < 3:
        return (250, 210, 60)
    return floor(x, y, w, h)


def crate(on_goal):
    def draw(x, y, w, h):
        if x < 2 or y < 2 or x > w - 3 or y > h - 3:
            return None
        wood = (60, 170, 90) if on_goal else (200, 140, 60)
        edge = x < 5 or y < 5 or x > w - 6 or y > h - 6
        diag = abs((x - 2) - (y - 2)) <= 1 or abs((x - 2) - (h - 5 - (y - 2))) <= 1
        if edge:
            return shade(wood, -0.35)
        if diag:
            return shade(wood, -0.2)
        return shade(wood, 0.1 if (y // 4) % 2 else 0.0)
    return draw


def robot(x, y, w, h):
    cx = (w - 1) / 2
    dx = x - cx
    if 1 <= y <= 4 and abs(dx) <= 1:  # antenna
        return (250, 80, 80) if y <= 2 else (180, 180, 190)
    if 5 <= y <= 15 and abs(dx) <= 9:  # head
        if 8 <= y <= 11 and 3 <= abs(dx) <= 6:
            return (80, 240, 255)
        return (220, 225, 235) if dx < 4 else (170, 175, 190)
    if 17 <= y <= 26 and abs(dx) <= 10:  # body
        if 20 <= y <= 22 and abs(dx) <= 3:
            return (255, 200, 40)
        return (70, 130, 230) if dx < 5 else (50, 95, 180)
    if 27 <= y <= 30 and 3 <= abs(dx) <= 8:  # wheels
        return (40, 40, 48)
    return None


# ---- mole ----

def hole(x, y, w, h):
    cx, cy = (w - 1) / 2, (h - 1) / 2
    e = ((x - cx) / (w / 2)) ** 2 + ((y - cy) / (h / 2)) ** 2
    if e > 1:
        return None
    if e > 0.7:
        return (120, 84, 50)
    return mix((20, 12, 8), (60, 40, 26), (y - cy + h / 2) / h)


def mole(bonked, gold=False):
    def draw(x, y, w, h):
        cx = (w - 1) / 2
        dx, dy = x - cx, y - 20
        fur = (250, 200, 60) if gold else (130, 86, 56)
        if dy > 0:
            inside = abs(dx) <= 16
        else:
            inside = math.hypot(dx, dy) <= 16
        if not inside or y < 4:
            return None
        # eyes
        for ex in (-6, 6):
            if bonked:
                if abs(abs(x - (cx + ex)) - abs(y - 15)) < 0.8 and abs(y - 15) <= 2.5:
                    return (20, 20, 20)
            elif math.hypot(x - (cx + ex), y - 15) < 2.5:
                return (255, 255, 255) if math.hypot(x - (cx + ex) + 0.8, y - 14.2) < 1 else (15, 15, 15)
        if math.hypot(dx, y - 22) < 3.2:  # nose
            return (240, 120, 140)
        if math.hypot(dx, (y - 27) * 1.4) < 7:  # muzzle
            return shade(fur, 0.45)
        if bonked and 2 <= y <= 9 and abs(dx) <= 5 and (int(x + y) % 4 == 0):
            return (255, 255, 120)  # stars over its head
        return shade(fur, 0.15 if dx < 0 else -0.1)
    return draw


def mallet(x, y, w, h):
    # a head along a diagonal handle
    u = (x + y) / math.sqrt(2)
    v = (x - y) / math.sqrt(2)
    if 16 <= u <= 40 and abs(v) <= 1.6:
        return (150, 100, 50)
    if 6 <= u <= 18 and abs(v - 0) <= 10 and abs(u - 12) <= 6:
        return (200, 60, 50) if v < 5 else (150, 40, 36)
    return None


SHEETS = {
    "shooter.bmp": [
        (32, 32, ship), (32, 32, saucer), (32, 32, bug), (6, 14, shot), (10, 10, enemy_shot),
        (32, 32, explosion(0)), (32, 32, explosion(1)), (32, 32, explosion(2)), (16, 16, life),
    ],
    "puzzle.bmp": [
        (32, 32, floor), (32, 32, wall), (32, 32, goal), (32, 32, crate(False)), (32, 32, crate(True)),
        (32, 32, robot),
    ],
    "mole.bmp": [
        (64, 26, hole), (40, 40, mole(False)), (40, 40, mole(True)), (40, 40, mallet),
        (40, 40, mole(False, True)),
    ],
}


def render(pictures):
    """The sheet's rows of pixels, top row first."""
    width = 1 + sum(w + 2 + GAP for w, _, _ in pictures)
    height = max(h for _, h, _ in pictures) + 3
    rows = [[WHITE] * width for _ in range(height)]
    left = 1
    for w, h, draw in pictures:
        for fy in range(h + 2):
            for fx in range(w + 2):
                on_frame = fx in (0, w + 1) or fy in (0, h + 1)
                colour = KEY if on_frame else (draw(fx - 1, fy - 1, w, h) or KEY)
                rows[1 + fy][left + fx] = colour
        left += w + 2 + GAP
    return rows


def write_bmp(path, rows):
    height, width = len(rows), len(rows[0])
    row_bytes = (width * 3 + 3) // 4 * 4
    data = bytearray()
    for row in reversed(rows):  # bottom-up rows
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += b"\0" * (row_bytes - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def main():
    os.makedirs(os.path.join("Usr", "images"), exist_ok=True)
    for name, pictures in SHEETS.items():
        write_bmp(os.path.join("Usr", "images", name), render(pictures))


if __name__ == "__main__":
    main()
