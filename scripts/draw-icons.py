#!/usr/bin/env python3
"""Draws the program's icon sheet cells as 32 x 32 text maps.

Each map is 32 lines of 32 characters: '.' transparent, '0' to '3' the four palette slots
(0 black, 1 white, 2 blue, 3 orange). One file per sheet cell, named "<index>-<word>.txt".
The build turns the maps into the embedded sheet; this script only redraws the maps.

    scripts/draw-icons.py [--out resources/icons/sheet] [--preview sheet.png]
"""
import argparse
import math
import os
import struct
import zlib

SIZE = 32
K, W, B, O = '0', '1', '2', '3'  # black, white, blue, orange


class Icon:
    def __init__(self):
        self.p = [['.'] * SIZE for _ in range(SIZE)]

    def set(self, x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.p[y][x] = c

    def get(self, x, y):
        return self.p[y][x] if 0 <= x < SIZE and 0 <= y < SIZE else '.'

    def paste(self, other, dx=0, dy=0):
        for y in range(SIZE):
            for x in range(SIZE):
                if other.p[y][x] != '.':
                    self.set(x + dx, y + dy, other.p[y][x])
        return self

    def where(self, test, c):
        """Sets every pixel whose centre passes the test."""
        for y in range(SIZE):
            for x in range(SIZE):
                if test(x + 0.5, y + 0.5):
                    self.p[y][x] = c
        return self

    def fill_rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)
        return self

    def rect(self, x0, y0, x1, y1, c, w=1):
        for i in range(w):
            self.fill_rect(x0, y0 + i, x1, y0 + i, c)
            self.fill_rect(x0, y1 - i, x1, y1 - i, c)
            self.fill_rect(x0 + i, y0, x0 + i, y1, c)
            self.fill_rect(x1 - i, y0, x1 - i, y1, c)
        return self

    def dashed_rect(self, x0, y0, x1, y1, c1, c2=None, dash=3):
        """A one-pixel frame of dashes; gaps are c2 (or left alone)."""
        ring = [(x, y0) for x in range(x0, x1)] + [(x1, y) for y in range(y0, y1)] + \
               [(x, y1) for x in range(x1, x0, -1)] + [(x0, y) for y in range(y1, y0, -1)]
        for i, (x, y) in enumerate(ring):
            c = c1 if (i // dash) % 2 == 0 else c2
            if c:
                self.set(x, y, c)
        return self

    def line(self, x0, y0, x1, y1, c):
        """One-pixel line, both ends included."""
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.set(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return self
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def thick(self, x0, y0, x1, y1, c, r=1.0):
        """Every pixel whose centre lies within r of the segment (continuous coordinates)."""
        return self.where(lambda px, py: seg_dist(px, py, x0, y0, x1, y1) <= r + 1e-6, c)

    def path(self, pts, c, r=1.0):
        for a, b in zip(pts, pts[1:]):
            self.thick(a[0], a[1], b[0], b[1], c, r)
        return self

    def poly(self, pts, c):
        return self.where(lambda px, py: inside(px, py, pts), c)

    def ellipse(self, cx, cy, rx, ry, c, w=None):
        """Filled, or a ring w pixels wide inside the outline."""
        def test(px, py):
            d = ((px - cx) / rx) ** 2 + ((py - cy) / ry) ** 2
            if d > 1:
                return False
            if w is None:
                return True
            return ((px - cx) / max(rx - w, 0.01)) ** 2 + ((py - cy) / max(ry - w, 0.01)) ** 2 > 1
        return self.where(test, c)

    def arc(self, cx, cy, r, a0, a1, c, w=2.0):
        """A ring of width w around radius r between angles a0..a1 (degrees, 0 right, 90 up)."""
        def test(px, py):
            d = math.hypot(px - cx, py - cy)
            if abs(d - r) > w / 2:
                return False
            a = math.degrees(math.atan2(-(py - cy), px - cx)) % 360
            return (a - a0) % 360 <= (a1 - a0) % 360
        return self.where(test, c)

    def outline(self, c=K, diagonal=False):
        """Surrounds everything drawn so far by a one-pixel border."""
        steps = [(1, 0), (-1, 0), (0, 1), (0, -1)]
        if diagonal:
            steps += [(1, 1), (1, -1), (-1, 1), (-1, -1)]
        edge = [(x, y) for y in range(SIZE) for x in range(SIZE)
                if self.p[y][x] == '.' and any(self.get(x + dx, y + dy) != '.' for dx, dy in steps)]
        for x, y in edge:
            self.p[y][x] = c
        return self

    def clear(self, test):
        return self.where(test, '.')

    def text(self, x, y, s, c, scale=1, font=None, shear=0.0):
        font = font or FONT
        for ch in s:
            rows = font[ch]
            for j, row in enumerate(rows):
                off = int(round((len(rows) - 1 - j) * shear * scale))
                for i, bit in enumerate(row):
                    if bit == '#':
                        self.fill_rect(x + i * scale + off, y + j * scale, x + i * scale + off + scale - 1,
                                       y + j * scale + scale - 1, c)
            x += (len(rows[0]) + 1) * scale
        return self

    def bitmap(self, x, y, rows, colours, scale=1):
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch in colours:
                    self.fill_rect(x + i * scale, y + j * scale, x + i * scale + scale - 1, y + j * scale + scale - 1,
                                   colours[ch])
        return self

    def flipped_h(self):
        out = Icon()
        for y in range(SIZE):
            out.p[y] = list(reversed(self.p[y]))
        return out

    def flipped_v(self):
        out = Icon()
        out.p = [list(r) for r in reversed(self.p)]
        return out

    def transposed(self):
        out = Icon()
        out.p = [[self.p[x][y] for x in range(SIZE)] for y in range(SIZE)]
        return out

    def text_map(self):
        return ''.join(''.join(r) + '\n' for r in self.p)


def seg_dist(px, py, x0, y0, x1, y1):
    vx, vy = x1 - x0, y1 - y0
    ln = vx * vx + vy * vy
    t = 0 if ln == 0 else max(0.0, min(1.0, ((px - x0) * vx + (py - y0) * vy) / ln))
    return math.hypot(px - (x0 + t * vx), py - (y0 + t * vy))


def inside(px, py, pts):
    n, hit = len(pts), False
    for i in range(n):
        (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % n]
        if (y0 > py) != (y1 > py) and px < x0 + (py - y0) * (x1 - x0) / (y1 - y0):
            hit = not hit
    return hit


def rotate(pts, deg, cx=16, cy=16):
    a = math.radians(deg)
    ca, sa = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * ca - (y - cy) * sa, cy + (x - cx) * sa + (y - cy) * ca) for x, y in pts]


def layer(draw, c=K, diagonal=False):
    """Draws into a fresh icon and outlines it."""
    ic = Icon()
    draw(ic)
    return ic.outline(c, diagonal)


FONT = {
    'A': [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    'B': ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    'C': [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    'D': ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    'E': ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    'F': ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    'G': [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."],
    'H': ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    'I': ["###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"],
    'S': [".###.", "#...#", "#....", ".###.", "....#", "#...#", ".###."],
    'T': ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    'U': ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    '?': [".###.", "#...#", "....#", "..##.", "..#..", ".....", "..#.."],
    'i': [".#.", "...", "##.", ".#.", ".#.", ".#.", "###"],
}

# Thick letters for the text style buttons, two-pixel strokes.
BIG = {
    'B': ["#######.", "##....##", "##....##", "#######.", "##....##", "##....##", "##....##", "#######."],
    'U': ["##....##", "##....##", "##....##", "##....##", "##....##", "##....##", "##....##", ".######."],
    'S': [".######.", "##....##", "##......", ".######.", "......##", "......##", "##....##", ".######."],
    'I': ["..####..", "...##...", "...##...", "...##...", "...##...", "...##...", "...##...", "..####.."],
    'A': ["...##...", "..####..", ".##..##.", "##....##", "##....##", "########", "##....##", "##....##"],
    'T': ["########", "########", "...##...", "...##...", "...##...", "...##...", "...##...", "...##..."],
}

# An 8 x 8 character of the kind the machine shows.
CHAR_A = ["........", "...##...", "..####..", ".##..##.", ".##..##.", ".######.", ".##..##.", "........"]


# ---- parts shared by several icons -------------------------------------------------------------

def page(ic, x0, y0, x1, y1, fold=6, lines=True, fill=W):
    pts = [(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)]
    lay = layer(lambda l: l.poly(pts, fill))
    lay.line(x1 - fold, y0 + 1, x1 - fold, y0 + fold, K).line(x1 - fold, y0 + fold, x1 - 1, y0 + fold, K)
    if lines:
        for y in range(y0 + fold + 3, y1 - 1, 3):
            lay.fill_rect(x0 + 2, y, x1 - 3, y, B)
    return ic.paste(lay)


def folder(ic, x0, y0, x1, y1, open_=False):
    tab = [(x0, y0 + 2), (x0 + 2, y0), (x0 + 9, y0), (x0 + 11, y0 + 2), (x1, y0 + 2), (x1, y1), (x0, y1)]
    back = layer(lambda l: l.poly(tab, O))
    ic.paste(back)
    if open_:
        ic.paste(layer(lambda l: l.poly([(x0 + 4, y0 + 5), (x1 - 3, y0 + 5), (x1 - 3, y1 - 2), (x0 + 4, y1 - 2)], W)))
        front = [(x0 + 5, y0 + 9), (x1 + 3, y0 + 9), (x1 - 1, y1), (x0, y1)]
    else:
        front = [(x0, y0 + 6), (x1, y0 + 6), (x1, y1), (x0, y1)]
    return ic.paste(layer(lambda l: l.poly(front, O)))


def monitor(ic, x0, y0, x1, y1, screen=B):
    ic.paste(layer(lambda l: l.poly([(x0 + (x1 - x0) / 2 - 3, y1), (x0 + (x1 - x0) / 2 + 3, y1),
                                     (x0 + (x1 - x0) / 2 + 6, y1 + 4), (x0 + (x1 - x0) / 2 - 6, y1 + 4)], W)))
    ic.fill_rect(x0, y0, x1, y1, K)
    ic.fill_rect(x0 + 2, y0 + 2, x1 - 2, y1 - 2, screen)
    return ic


def arrow(ic, x0, y0, x1, y1, shaft=2.0, head=5.0, fill=B, outline=True):
    """A straight arrow from (x0, y0) to the tip (x1, y1)."""
    dx, dy = x1 - x0, y1 - y0
    ln = math.hypot(dx, dy)
    ux, uy = dx / ln, dy / ln
    nx, ny = -uy, ux
    bx, by = x1 - ux * head * 1.1, y1 - uy * head * 1.1
    pts = [(x0 + nx * shaft, y0 + ny * shaft), (bx + nx * shaft, by + ny * shaft),
           (bx + nx * head, by + ny * head), (x1, y1), (bx - nx * head, by - ny * head),
           (bx - nx * shaft, by - ny * shaft), (x0 - nx * shaft, y0 - ny * shaft)]
    lay = Icon().poly(pts, fill)
    if outline:
        lay.outline()
    return ic.paste(lay)


def curved_arrow(ic, cx, cy, r, a0, a1, fill=B, w=4.0, head=5.0, clockwise=False):
    """An arc from a0 to a1 (counter-clockwise in degrees) with the head at a1 (or a0 when clockwise)."""
    lay = Icon().arc(cx, cy, r, a0, a1, fill, w)
    end = a0 if clockwise else a1
    ea = math.radians(end)
    ex, ey = cx + r * math.cos(ea), cy - r * math.sin(ea)
    # Tangent in screen coordinates, in the direction of travel.
    tx, ty = (-math.sin(ea), -math.cos(ea)) if not clockwise else (math.sin(ea), math.cos(ea))
    nx, ny = -ty, tx
    tip = (ex + tx * head * 1.2, ey + ty * head * 1.2)
    lay.poly([(ex + nx * head, ey + ny * head), tip, (ex - nx * head, ey - ny * head)], fill)
    return ic.paste(lay.outline())


def plus_badge(ic, cx, cy, fill=O, arm=5, half=1.5):
    lay = Icon()
    lay.poly([(cx - half, cy - arm), (cx + half, cy - arm), (cx + half, cy - half), (cx + arm, cy - half),
              (cx + arm, cy + half), (cx + half, cy + half), (cx + half, cy + arm), (cx - half, cy + arm),
              (cx - half, cy + half), (cx - arm, cy + half), (cx - arm, cy - half), (cx - half, cy - half)], fill)
    return ic.paste(lay.outline())


def landscape(ic, x0, y0, x1, y1):
    """A little picture: sky, sun and hills, framed."""
    ic.fill_rect(x0, y0, x1, y1, K)
    ic.fill_rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, W)
    h = y1 - y0
    ic.ellipse(x0 + (x1 - x0) * 0.7, y0 + h * 0.3, h * 0.16, h * 0.16, O)
    ic.poly([(x0 + 1, y1), (x0 + (x1 - x0) * 0.35, y0 + h * 0.35), (x0 + (x1 - x0) * 0.6, y0 + h * 0.7),
             (x0 + (x1 - x0) * 0.75, y0 + h * 0.55), (x1, y0 + h * 0.85), (x1, y1)], B)
    ic.rect(x0, y0, x1, y1, K)
    return ic


def gear(ic, cx, cy, r_out, r_in, hole, teeth=8, fill=B):
    pts = []
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4) + math.pi / (teeth * 4)
        r = r_out if (i % 4) in (1, 2) else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    lay = Icon().poly(pts, fill)
    lay.clear(lambda px, py: math.hypot(px - cx, py - cy) <= hole)
    return ic.paste(lay.outline())


def trash(ic):
    ic.paste(layer(lambda l: l.poly([(7, 10), (25, 10), (23, 29), (9, 29)], W)))
    for x in (12, 16, 20):
        ic.fill_rect(x, 13, x, 26, K)
    ic.paste(layer(lambda l: l.fill_rect(5, 6, 26, 7, B).fill_rect(13, 3, 18, 5, B)))
    return ic


def floppy(ic, x0=3, y0=3, x1=28, y1=28):
    ic.paste(layer(lambda l: l.poly([(x0, y0), (x1 - 3, y0), (x1, y0 + 3), (x1, y1), (x0, y1)], B)))
    ic.fill_rect(x0 + 5, y0, x1 - 6, y0 + 8, K)
    ic.fill_rect(x1 - 10, y0 + 2, x1 - 8, y0 + 6, B)
    ic.fill_rect(x0 + 3, y0 + 13, x1 - 3, y1, K)
    ic.fill_rect(x0 + 4, y0 + 14, x1 - 4, y1, W)
    for y in range(y0 + 17, y1 - 1, 3):
        ic.fill_rect(x0 + 6, y, x1 - 6, y, B)
    return ic


def grid(ic, x0, y0, step, count, c=K):
    end = x0 + step * count
    for i in range(count + 1):
        ic.fill_rect(x0 + i * step, y0, x0 + i * step, y0 + step * count, c)
        ic.fill_rect(x0, y0 + i * step, end, y0 + i * step, c)
    return ic


def character_grid(ic, x0, y0, letters, cols, cell=9, lines=B):
    rows = (len(letters) + cols - 1) // cols
    ic.fill_rect(x0, y0, x0 + cols * cell, y0 + rows * cell, W)
    for i, ch in enumerate(letters):
        ic.text(x0 + (i % cols) * cell + 2, y0 + (i // cols) * cell + 1, ch, K)
    for i in range(cols + 1):
        ic.fill_rect(x0 + i * cell, y0, x0 + i * cell, y0 + rows * cell, lines)
    for j in range(rows + 1):
        ic.fill_rect(x0, y0 + j * cell, x0 + cols * cell, y0 + j * cell, lines)
    return ic


def lines_block(ic, spans, y0=6, gap=5):
    for i, (a, b) in enumerate(spans):
        ic.fill_rect(a, y0 + i * gap, b, y0 + i * gap + 1, K)
    return ic


def raster_bars(ic, x0, y0, x1, y1):
    colours = [B, W, O, W, B, K]
    ic.fill_rect(x0, y0, x1, y1, K)
    for i, y in enumerate(range(y0 + 1, y1, 3)):
        ic.fill_rect(x0 + 1, y, x1 - 1, min(y + 1, y1 - 1), colours[i % len(colours)])
    return ic


def tiles(ic, x0, y0, size):
    """Two kinds of tiles in a checkerboard: bricks and water."""
    for ty in range(2):
        for tx in range(2):
            left, top = x0 + tx * size, y0 + ty * size
            if (tx + ty) % 2 == 0:
                ic.fill_rect(left, top, left + size - 1, top + size - 1, O)
                for y in range(top + 3, top + size, 4):
                    ic.fill_rect(left, y, left + size - 1, y, K)
                for j, y in enumerate(range(top, top + size, 4)):
                    for x in range(left + (2 if j % 2 else 0), left + size, 5):
                        ic.fill_rect(x, y, x, min(y + 2, top + size - 1), K)
            else:
                ic.fill_rect(left, top, left + size - 1, top + size - 1, B)
                for y in range(top + 2, top + size - 1, 4):
                    for x in range(left, left + size):
                        if (x - left + (y - top)) % 4 in (0, 1):
                            ic.set(x, y + ((x - left) // 2) % 2, W)
    ic.rect(x0 - 1, y0 - 1, x0 + 2 * size, y0 + 2 * size, K)
    return ic


def letter_icon(ch, deco=None, shear=0.0):
    ic = Icon().text(1 if shear else 4, 1 if deco == 'under' else 4, ch, K, scale=3, font=BIG, shear=shear)
    if deco == 'under':
        ic.fill_rect(3, 27, 28, 29, O)
    elif deco == 'strike':
        ic.paste(Icon().fill_rect(1, 14, 30, 16, O).outline())
    return ic


def dashed_marquee(ic, x0, y0, x1, y1):
    ic.dashed_rect(x0, y0, x1, y1, K, W)
    ic.dashed_rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, K, W)
    return ic


def eye(ic, cx=16, cy=16, half_w=14, half_h=8):
    ic.paste(layer(lambda l: l.where(lambda px, py: abs(py - cy) <= half_h * (1 - ((px - cx) / half_w) ** 2), W)))
    ic.ellipse(cx, cy, 6, 6, B)
    ic.ellipse(cx, cy, 2.6, 2.6, K)
    ic.set(int(cx) - 3, int(cy) - 3, W)
    ic.set(int(cx) - 2, int(cy) - 3, W)
    return ic


def mask_shape(ic, cx=16, cy=15, holes=True, fill=W, scale=1.0):
    def shape(px, py):
        x = (px - cx) / (14.0 * scale)
        top = cy - (7 - 3 * x * x) * scale
        bottom = cy + (7 - 3 * (1 - abs(x)) * (abs(x) < 0.3) * 1.5 - 2 * x * x) * scale
        return abs(x) <= 1 and top <= py <= bottom
    lay = Icon().where(shape, fill)
    if holes:
        lay.ellipse(cx - 6 * scale, cy - scale, 3.6 * scale, 2.4 * scale, '.')
        lay.ellipse(cx + 6 * scale, cy - scale, 3.6 * scale, 2.4 * scale, '.')
    lay.outline()
    return ic.paste(lay)


def layers_stack(ic, top_fill=B, y0=6):
    for i in (2, 1, 0):
        y = y0 + i * 6
        pts = [(3, y + 5), (13, y), (23, y + 5), (13, y + 10)]
        ic.paste(layer(lambda l: l.poly(pts, top_fill if i == 0 else W)))
    return ic


# ---- the icons ----------------------------------------------------------------------------------

def along(p, d, n, s, w):
    return (p[0] + d[0] * s + n[0] * w, p[1] + d[1] * s + n[1] * w)


def pencil(scale=1.0, ox=0, oy=0):
    ic = Icon()
    tip = (3 + ox, 28 + oy)
    d = (math.sqrt(0.5), -math.sqrt(0.5))
    n = (math.sqrt(0.5), math.sqrt(0.5))
    hw = 4.2 * scale

    def quad(s0, s1):
        return [along(tip, d, n, s0 * scale, -hw), along(tip, d, n, s1 * scale, -hw),
                along(tip, d, n, s1 * scale, hw), along(tip, d, n, s0 * scale, hw)]
    body = Icon()
    body.poly([tip, along(tip, d, n, 9 * scale, -hw), along(tip, d, n, 9 * scale, hw)], W)
    body.poly([tip, along(tip, d, n, 3.5 * scale, -hw * 0.4), along(tip, d, n, 3.5 * scale, hw * 0.4)], K)
    body.poly(quad(9, 29), O)
    body.poly(quad(12.5, 14), K)
    body.poly(quad(29, 33), B)
    body.outline()
    return ic.paste(body)


def brush():
    ic = Icon()
    d = (math.sqrt(0.5), -math.sqrt(0.5))
    n = (math.sqrt(0.5), math.sqrt(0.5))
    tip = (5, 26)
    lay = Icon()
    lay.poly([along(tip, d, n, 15, -2), along(tip, d, n, 33, -1.4), along(tip, d, n, 33, 1.4),
              along(tip, d, n, 15, 2)], O)
    lay.poly([along(tip, d, n, 10, -3.2), along(tip, d, n, 15, -3.2), along(tip, d, n, 15, 3.2),
              along(tip, d, n, 10, 3.2)], W)
    lay.poly([along(tip, d, n, 0, 0), along(tip, d, n, 3, -3.5), along(tip, d, n, 10, -3.6),
              along(tip, d, n, 10, 3.6), along(tip, d, n, 3, 3.5)], B)
    lay.outline()
    ic.paste(lay)
    ic.paste(layer(lambda l: l.ellipse(6.5, 28, 4.5, 2.2, B)))
    return ic


def fill_bucket():
    ic = Icon()
    cx, cy, tilt = 12, 16, 35
    ic.arc(cx, cy, 12, 95, 215, K, 1.6)
    ic.paste(layer(lambda l: l.poly(rotate([(5, 8), (21, 8), (19, 26), (7, 26)], tilt, cx, cy), W)))
    ic.poly(rotate([(5, 8), (21, 8), (20.7, 11), (5.3, 11)], tilt, cx, cy), B)
    # Paint pouring over the lip into a puddle.
    x, y = rotate([(21, 9.5)], tilt, cx, cy)[0]
    ic.paste(layer(lambda l: l.poly([(x - 2, y - 1.5), (x + 2, y - 0.5), (x + 3, 22), (x + 2, 27), (x - 1, 27),
                                     (x - 0.5, 22)], B).ellipse(x + 1, 28.5, 6, 2.5, B)))
    return ic


def spray():
    ic = Icon()
    ic.paste(layer(lambda l: l.fill_rect(5, 13, 16, 29, B).ellipse(10.5, 13.5, 6, 3, B)))
    ic.fill_rect(6, 17, 15, 24, W)
    ic.fill_rect(8, 19, 13, 19, K).fill_rect(8, 21, 12, 21, K)
    ic.paste(layer(lambda l: l.fill_rect(9, 6, 12, 9, W)))
    ic.fill_rect(13, 7, 15, 7, K)
    for x, y in [(19, 4), (22, 7), (25, 3), (28, 6), (20, 9), (24, 10), (27, 11), (29, 9), (21, 13),
                 (25, 14), (28, 15), (18, 6), (23, 5), (26, 8), (29, 3), (22, 11), (19, 11)]:
        ic.set(x, y, K)
    return ic


def rectangle(filled=False):
    ic = Icon()
    if filled:
        ic.fill_rect(4, 7, 27, 24, B)
    return ic.rect(3, 6, 28, 25, K, 2)


def ellipse(filled=False):
    ic = Icon()
    if filled:
        ic.ellipse(16, 16, 13.5, 10.5, B)
    return ic.ellipse(16, 16, 13.5, 10.5, K, w=2)


def character_cell():
    ic = Icon().fill_rect(3, 3, 28, 28, W)
    ic.bitmap(4, 4, CHAR_A, {'#': K}, scale=3)
    return ic.rect(2, 2, 29, 29, B).rect(1, 1, 30, 30, K)


def plain_text():
    """Text set without a path."""
    ic = Icon().bitmap(2, 3, BIG['A'], {'#': K}, scale=2)
    ic.paste(Icon().ellipse(23, 23, 7.5, 7.5, O, w=2.2).thick(18, 28, 28, 18, O, 1.1).outline())
    return ic


def line_tool():
    ic = Icon().thick(6.5, 25.5, 25.5, 6.5, K, 1.0)
    for cx, cy in [(6, 25), (25, 6)]:
        ic.paste(layer(lambda l: l.fill_rect(cx - 2, cy - 2, cx + 2, cy + 2, B)))
    return ic


def polyline():
    pts = [(4.5, 26.5), (10.5, 7.5), (19.5, 22.5), (27.5, 5.5)]
    ic = Icon().path(pts, K, 1.0)
    for x, y in pts:
        ic.paste(layer(lambda l: l.fill_rect(int(x) - 1, int(y) - 1, int(x) + 1, int(y) + 1, B)))
    return ic


def ellipse_path():
    """Letters riding on an ellipse."""
    ic = Icon().ellipse(16, 18, 13.5, 10.5, B, w=2)
    letters = Icon()
    for ch, angle in (('A', 150), ('B', 90), ('C', 30)):
        x = 16 + 13 * math.cos(math.radians(angle))
        y = 18 - 10 * math.sin(math.radians(angle))
        letters.text(int(round(x - 2.5)), int(round(y - 6)), ch, K)
    return ic.paste(letters.outline(W)).paste(letters)


def text_tool():
    ic = Icon().bitmap(3, 5, BIG['A'], {'#': K}, scale=2)
    ic.fill_rect(23, 5, 23, 27, B).fill_rect(21, 4, 25, 4, B).fill_rect(21, 28, 25, 28, B)
    return ic


def select_tool():
    ic = dashed_marquee(Icon(), 2, 4, 27, 25)
    arrow_rows = ["#.....", "##....", "#W#...", "#WW#..", "#WWW#.", "#WWWW#", "#WW###", "#.#W#.", "...##."]
    return ic.bitmap(22, 21, arrow_rows, {'#': K, 'W': W})


def scalpel():
    ic = Icon()
    d = (math.sqrt(0.5), -math.sqrt(0.5))
    n = (math.sqrt(0.5), math.sqrt(0.5))
    tip = (3, 28)
    lay = Icon()
    lay.poly([tip, along(tip, d, n, 9, -3.5), along(tip, d, n, 14, -2), along(tip, d, n, 14, 1.2)], W)
    lay.poly([along(tip, d, n, 14, -2), along(tip, d, n, 36, -2), along(tip, d, n, 36, 2),
              along(tip, d, n, 14, 2)], B)
    lay.outline()
    ic.paste(lay)
    for s in (20, 24, 28):
        a, b = along(tip, d, n, s, -1), along(tip, d, n, s, 1)
        ic.thick(a[0], a[1], b[0], b[1], K, 0.5)
    return ic


def palette():
    ic = Icon()
    lay = Icon().ellipse(16, 16, 14, 11, O)
    lay.ellipse(23, 22, 3, 2.5, '.')
    lay.outline()
    ic.paste(lay)
    for (x, y, c) in [(9, 11, K), (15, 8, B), (22, 10, W), (8, 19, B)]:
        ic.paste(layer(lambda l: l.ellipse(x, y, 2.8, 2.4, c)))
    return ic


def arrow_icon(direction):
    ic = arrow(Icon(), 28, 16, 3, 16, shaft=4, head=11)
    return {'left': ic, 'right': ic.flipped_h(), 'up': ic.transposed(), 'down': ic.transposed().flipped_v()}[direction]


def box_with_arrow(up):
    ic = Icon()
    ic.paste(layer(lambda l: l.fill_rect(3, 17, 28, 28, W)))
    ic.fill_rect(9, 17, 22, 17, K)
    ic.fill_rect(4, 21, 27, 21, B)
    if up:
        arrow(ic, 16, 20, 16, 2, shaft=3, head=7, fill=O)
    else:
        arrow(ic, 16, 1, 16, 22, shaft=3, head=7, fill=O)
    return ic


def copy_pages(plus=False):
    ic = Icon()
    page(ic, 3, 2, 20, 22, fold=5)
    page(ic, 11, 9, 28, 29, fold=5)
    if plus:
        plus_badge(ic, 24, 24, O, 5, 1.5)
    return ic


def carnival_mask():
    ic = mask_shape(Icon())
    ic.thick(2, 13, 0, 18, O, 0.8).thick(30, 13, 31.5, 18, O, 0.8)
    return ic


def mirror(vertical):
    ic = Icon()
    ic.paste(layer(lambda l: l.poly([(13, 7), (13, 26), (3, 26)], B)))
    out = Icon().poly([(19, 7), (19, 26), (29, 26)], K)
    out.poly([(20.8, 12), (20.8, 24.3), (26.5, 24.3)], '.')
    ic.paste(out)
    for y in range(2, 30, 4):
        ic.fill_rect(15, y, 16, y + 1, O)
    return ic.transposed() if vertical else ic


def check():
    pts = [(3, 16), (8, 11), (13, 16), (24, 4), (29, 9), (13, 26)]
    return Icon().paste(layer(lambda l: l.poly(pts, B)))


def cross(fill=O):
    lay = Icon()
    lay.thick(6, 6, 26, 26, fill, 3.2).thick(26, 6, 6, 26, fill, 3.2)
    return lay.outline()


def remap():
    ic = Icon()
    ic.paste(layer(lambda l: l.fill_rect(3, 3, 12, 12, B)))
    ic.paste(layer(lambda l: l.fill_rect(19, 19, 28, 28, O)))
    ic.path([(13, 7.5), (23.5, 7.5), (23.5, 13)], K, 1.0)
    ic.poly([(19.5, 12), (27.5, 12), (23.5, 17)], K)
    ic.path([(18, 24.5), (8.5, 24.5), (8.5, 18)], K, 1.0)
    ic.poly([(4.5, 19), (12.5, 19), (8.5, 14)], K)
    return ic


def clipboard():
    ic = Icon()
    ic.paste(layer(lambda l: l.fill_rect(4, 5, 24, 29, O)))
    page(ic, 8, 9, 27, 29, fold=5)
    ic.paste(layer(lambda l: l.fill_rect(10, 2, 18, 6, K)))
    ic.fill_rect(12, 3, 16, 4, W)
    return ic


def scissors():
    ic = Icon()
    ic.paste(layer(lambda l: l.poly([(19.5, 19), (16.5, 17), (24, 2), (25.5, 3)], W)))
    ic.paste(layer(lambda l: l.poly([(12.5, 19), (15.5, 17), (8, 2), (6.5, 3)], W)))
    for cx in (9.5, 22.5):
        ic.paste(Icon().ellipse(cx, 24, 5.5, 5.5, O).ellipse(cx, 24, 2.5, 2.5, '.').outline())
    ic.set(16, 17, K)
    return ic


def refresh():
    ic = Icon()
    curved_arrow(ic, 16, 16, 10, 100, 260, B, w=4, head=5)
    curved_arrow(ic, 16, 16, 10, 280, 80, B, w=4, head=5)
    return ic


def circle_letter(ch):
    ic = Icon().paste(layer(lambda l: l.ellipse(16, 16, 14, 14, B)))
    font = {'?': [".###.", "##.##", "...##", "..##.", "..##.", ".....", "..##."],
            'i': ["..##.", ".....", ".###.", "..##.", "..##.", "..##.", ".####"]}
    return ic.text(11, 9, ch, W, scale=2, font=font)


def undo(flip=False):
    lay = Icon().arc(19, 17, 8, 270, 90, B, 5)
    lay.fill_rect(10, 7, 19, 11, B).fill_rect(12, 23, 19, 27, B)
    lay.poly([(1.5, 9.5), (11, 0.5), (11, 18.5)], B)
    lay.outline()
    return lay.flipped_h() if flip else lay


def rename():
    ic = Icon()
    ic.fill_rect(2, 9, 28, 22, K)
    ic.fill_rect(3, 10, 27, 21, W)
    ic.text(5, 12, "AB", K)
    ic.fill_rect(20, 5, 21, 26, B).fill_rect(18, 5, 23, 5, B).fill_rect(18, 26, 23, 26, B)
    return ic


def move():
    lay = Icon()
    lay.fill_rect(14, 6, 17, 25, B).fill_rect(6, 14, 25, 17, B)
    for pts in ([(16, 1), (21.5, 7), (10.5, 7)], [(16, 31), (21.5, 25), (10.5, 25)],
                [(1, 16), (7, 10.5), (7, 21.5)], [(31, 16), (25, 10.5), (25, 21.5)]):
        lay.poly(pts, B)
    return lay.outline()


def open_folder():
    return folder(Icon(), 2, 5, 27, 27, open_=True)


def new_page():
    ic = page(Icon(), 5, 3, 25, 29, fold=7)
    star = []
    for i in range(16):
        r = 6.5 if i % 2 == 0 else 2.8
        a = math.pi * i / 8
        star.append((24 + r * math.cos(a), 8 + r * math.sin(a)))
    return ic.paste(layer(lambda l: l.poly(star, O)))


def thumbnail():
    ic = landscape(Icon(), 2, 4, 29, 27)
    return ic.rect(5, 12, 17, 23, W).rect(4, 11, 18, 24, K).rect(6, 13, 16, 22, K)


def resize():
    ic = Icon()
    ic.dashed_rect(3, 3, 28, 28, K, None, 2)
    ic.paste(layer(lambda l: l.fill_rect(5, 17, 14, 26, B)))
    arrow(ic, 13, 18, 26, 5, shaft=1.6, head=5, fill=O)
    return ic


def full_screen():
    ic = monitor(Icon(), 1, 3, 30, 24)
    for sx, sy in [(-1, -1), (1, -1), (-1, 1), (1, 1)]:
        cx, cy = 15.5 + sx * 9, 13.5 + sy * 5
        ic.poly([(cx, cy), (cx - sx * 5, cy), (cx, cy - sy * 4)], W)
    return ic


def invert():
    ic = Icon()
    ic.ellipse(16, 16, 13, 13, W)
    ic.where(lambda px, py: px < 16 and math.hypot(px - 16, py - 16) <= 13, K)
    return ic.outline()


def eraser():
    block = rotate([(3, 11), (29, 11), (29, 22), (3, 22)], -35, 16, 15)
    lay = Icon().poly(block, W)
    lay.where(lambda px, py: inside(px, py, block) and (px - 16) * 0.82 + (py - 15) * 0.57 > 1, O)
    return lay.outline().fill_rect(2, 30, 29, 30, K)


def zoom():
    ic = Icon()
    ic.thick(19, 19, 28, 28, K, 2.5)
    ic.paste(layer(lambda l: l.ellipse(12.5, 12.5, 10.5, 10.5, K).ellipse(12.5, 12.5, 8.5, 8.5, W)))
    ic.fill_rect(8, 12, 17, 13, B).fill_rect(12, 8, 13, 17, B)
    return ic


def clear_selection():
    ic = dashed_marquee(Icon(), 2, 4, 29, 27)
    return ic.paste(layer(lambda l: l.thick(10, 10, 22, 22, O, 2.2).thick(22, 10, 10, 22, O, 2.2)))


def folder_up():
    ic = folder(Icon(), 2, 6, 29, 27)
    return arrow(ic, 16, 25, 16, 9, shaft=2.5, head=6, fill=W)


def options():
    ic = Icon()
    for i, knob in enumerate((20, 9, 16)):
        y = 6 + i * 9
        ic.fill_rect(3, y, 28, y + 1, K)
        ic.paste(layer(lambda l: l.fill_rect(knob - 2, y - 3, knob + 2, y + 4, B if i != 1 else O)))
    return ic


def plain_grid():
    ic = Icon().fill_rect(3, 3, 28, 28, W)
    return grid(ic, 3, 3, 5, 5, K)


def folded_map():
    ic = Icon()
    panels = [[(2, 6), (11, 3), (11, 26), (2, 29)], [(11, 3), (21, 6), (21, 29), (11, 26)],
              [(21, 6), (30, 3), (30, 26), (21, 29)]]
    for i, pts in enumerate(panels):
        ic.paste(layer(lambda l: l.poly(pts, W if i != 1 else B)))
    for x, y in [(5, 22), (8, 20), (11, 18), (14, 17), (17, 15), (20, 14), (23, 12)]:
        ic.fill_rect(x, y, x + 1, y, O)
    ic.paste(layer(lambda l: l.ellipse(25.5, 9.5, 3, 3, O)))
    return ic


def align(kind):
    spans = [(3, 28), (3, 18), (3, 28), (3, 22), (3, 14)]
    out = []
    for a, b in spans:
        width = b - a
        if kind == 'left':
            out.append((3, 3 + width))
        elif kind == 'right':
            out.append((28 - width, 28))
        else:
            out.append((16 - width // 2, 16 - width // 2 + width))
    return lines_block(Icon(), out, y0=5, gap=5)


def outline_letter():
    ic = Icon().bitmap(0, 0, BIG['A'], {'#': W}, scale=3)
    return Icon().paste(ic.outline(), 4, 3)


def shadow_letter():
    ic = Icon()
    ic.bitmap(7, 7, BIG['A'], {'#': O}, scale=3)
    ic.bitmap(3, 3, BIG['A'], {'#': K}, scale=3)
    return ic


def new_folder():
    ic = folder(Icon(), 1, 7, 26, 28)
    return plus_badge(ic, 24, 8, B, 6, 1.8)


def rotate_icon(clockwise):
    ic = Icon()
    ic.paste(layer(lambda l: l.fill_rect(10, 10, 21, 21, W)))
    ic.fill_rect(12, 12, 15, 15, B)
    curved_arrow(ic, 16, 16, 12, 30, 200, O, w=3.2, head=4.5)
    return ic.flipped_h() if clockwise else ic


def clear_mask():
    ic = mask_shape(Icon(), cy=12)
    return ic.paste(layer(lambda l: l.thick(12, 19, 26, 29, O, 2.2).thick(26, 19, 12, 29, O, 2.2)))


def image_and_mask():
    ic = landscape(Icon(), 2, 4, 29, 27)
    ic.where(lambda px, py: px > 16 and 4 < py < 27 and px < 29 and (int(px) + int(py)) % 2 == 0, K)
    return ic.fill_rect(16, 4, 16, 27, K)


def screen_list():
    ic = Icon()
    for i in range(3):
        y = 3 + i * 10
        ic.paste(layer(lambda l: l.fill_rect(3, y, 11, y + 6, B)))
        ic.fill_rect(15, y + 2, 28, y + 3, K)
    return ic


def layout_view():
    return character_grid(Icon(), 2, 6, "ABCDEF", 3, cell=9, lines=B).rect(1, 5, 29, 25, K)


def graphics_view():
    return landscape(Icon(), 2, 5, 29, 26)


def center():
    ic = Icon().dashed_rect(2, 2, 29, 29, K, None, 2)
    ic.paste(layer(lambda l: l.fill_rect(12, 12, 19, 19, B)))
    for pts in ([(16, 9), (12, 4), (20, 4)], [(16, 22), (12, 27), (20, 27)],
                [(9, 16), (4, 12), (4, 20)], [(22, 16), (27, 12), (27, 20)]):
        ic.poly(pts, O)
    return ic


def trim():
    ic = Icon()
    ic.paste(layer(lambda l: l.fill_rect(8, 2, 10, 23, B).fill_rect(8, 21, 29, 23, B)))
    ic.paste(layer(lambda l: l.fill_rect(2, 8, 23, 10, O).fill_rect(21, 8, 23, 29, O)))
    return ic


def guides():
    ic = Icon()
    ic.fill_rect(0, 0, 31, 5, O).fill_rect(0, 0, 5, 31, O)
    for i in range(7, 31, 3):
        ic.fill_rect(i, 0, i, 2 if i % 6 else 4, K)
        ic.fill_rect(0, i, 2 if i % 6 else 4, i, K)
    ic.fill_rect(0, 5, 31, 5, K).fill_rect(5, 0, 5, 31, K).fill_rect(0, 0, 5, 5, K)
    for x in range(7, 32, 3):
        ic.fill_rect(x, 17, x + 1, 18, B)
    for y in range(7, 32, 3):
        ic.fill_rect(21, y, 22, y + 1, B)
    return ic


def guide_add(vertical):
    ic = Icon()
    for x in range(1, 32, 4):
        ic.fill_rect(x, 19, x + 2, 20, B)
    ic.fill_rect(0, 18, 0, 21, K)
    plus_badge(ic, 22, 9, O, 6, 1.8)
    return ic.transposed().flipped_h() if vertical else ic


def overscan():
    ic = Icon().fill_rect(1, 3, 30, 28, O)
    ic.rect(1, 3, 30, 28, K)
    ic.fill_rect(7, 8, 24, 23, K)
    ic.fill_rect(8, 9, 23, 22, B)
    ic.dashed_rect(3, 5, 28, 26, K, None, 2)
    return ic


def pmg():
    player = ["...##...", "...##...", ".######.", "#.####.#", "#.####.#", "..#..#..", "..#..#..", ".##..##."]
    ic = Icon().bitmap(1, 4, player, {'#': B}, scale=3)
    ic.outline()
    return ic.fill_rect(28, 3, 29, 12, O).fill_rect(28, 17, 29, 23, O)


def dli():
    ic = raster_bars(Icon(), 6, 3, 30, 28)
    ic.poly([(0, 9), (5, 13), (0, 17)], O)
    return ic


def chip():
    ic = Icon()
    for i in range(9, 24, 4):
        ic.fill_rect(i, 3, i + 1, 28, K)
        ic.fill_rect(3, i, 28, i + 1, K)
    ic.fill_rect(6, 6, 25, 25, K)
    for (x, y, c) in [(9, 9, B), (17, 9, O), (9, 17, W), (17, 17, B)]:
        ic.fill_rect(x, y, x + 5, y + 5, c)
    return ic


def edit_pixels():
    ic = Icon().fill_rect(2, 14, 17, 29, W)
    for (x, y) in [(2, 26), (6, 22), (6, 26), (10, 18), (14, 14), (10, 22)]:
        ic.fill_rect(x, y, x + 3, y + 3, B)
    grid(ic, 2, 14, 4, 4, K)
    return ic.paste(pencil(0.8, 9, -6))


def pixel_grid():
    ic = Icon().fill_rect(2, 2, 29, 29, W)
    for (x, y) in [(14, 6), (18, 6), (10, 10), (14, 10), (18, 10), (22, 10), (6, 14), (10, 14), (14, 14),
                   (18, 14), (22, 14), (26, 14), (10, 18), (22, 18), (10, 22), (22, 22)]:
        ic.fill_rect(x, y, x + 3, y + 3, B)
    grid(ic, 1, 1, 4, 7, K)
    return ic.fill_rect(0, 0, 31, 0, '.').fill_rect(0, 0, 0, 31, '.')


def tile_grid():
    ic = Icon().fill_rect(2, 2, 29, 29, W)
    grid(ic, 2, 2, 9, 3, K)
    ic.fill_rect(12, 12, 19, 19, B)
    return ic.rect(10, 10, 21, 21, O, 2)


def tile_editor():
    return tiles(Icon(), 3, 3, 13)


def tile_from_selection():
    ic = dashed_marquee(Icon(), 1, 1, 14, 14)
    ic.fill_rect(4, 4, 11, 11, B)
    arrow(ic, 12, 12, 19, 19, shaft=1.6, head=4, fill=O)
    tiles_small = Icon()
    tiles(tiles_small, 19, 19, 6)
    return ic.paste(tiles_small)


def layers(up):
    ic = layers_stack(Icon(), y0=5)
    if up:
        arrow(ic, 26, 29, 26, 3, shaft=2.5, head=5, fill=O)
    else:
        arrow(ic, 26, 2, 26, 28, shaft=2.5, head=5, fill=O)
    return ic


def graphics_mode():
    ic = monitor(Icon(), 1, 3, 30, 24)
    for i, c in enumerate((W, O, B, K)):
        ic.fill_rect(4 + i * 6, 6, 9 + i * 6, 21, c if c != B else W)
    ic.fill_rect(16, 6, 21, 21, B)
    ic.rect(3, 5, 28, 22, K)
    return ic


def attribute():
    ic = Icon()
    ic.fill_rect(2, 2, 17, 17, W)
    ic.bitmap(2, 2, CHAR_A, {'#': K}, scale=2)
    ic.rect(1, 1, 18, 18, K)
    ic.fill_rect(13, 13, 30, 30, K)
    ic.bitmap(14, 14, CHAR_A, {'#': W}, scale=2)
    return ic


def mask_overlay():
    ic = landscape(Icon(), 2, 4, 29, 27)
    ic.where(lambda px, py: 8 < px < 24 and 9 < py < 23 and (int(px) + int(py)) % 2 == 0, O)
    return ic.rect(8, 9, 24, 23, O)


def add():
    return plus_badge(Icon(), 16, 16, O, 13, 4)


def character_set(x0=2, y0=2, cell=9):
    return character_grid(Icon(), x0, y0, "ABCDEFGHI", 3, cell=cell, lines=W).rect(x0, y0, x0 + 3 * cell,
                                                                                    y0 + 3 * cell, K)


def character_options():
    ic = character_set(1, 1, 8)
    return gear(ic, 23, 23, 8.5, 6, 2.5, 8, O)


def auto_mask():
    ic = mask_shape(Icon(), cx=13, cy=22, scale=0.8)
    ic.thick(14, 17, 26, 6, K, 1.6)
    ic.paste(layer(lambda l: l.thick(23.5, 9, 27, 5, W, 1.5)))
    for cx, cy, r in [(20, 4, 3.5), (29, 13, 3.5), (9, 8, 2.5)]:
        ic.poly([(cx, cy - r), (cx + r * 0.35, cy - r * 0.35), (cx + r, cy), (cx + r * 0.35, cy + r * 0.35),
                 (cx, cy + r), (cx - r * 0.35, cy + r * 0.35), (cx - r, cy), (cx - r * 0.35, cy - r * 0.35)], O)
    return ic


def variants():
    ic = Icon()
    ic.paste(layer(lambda l: l.fill_rect(2, 2, 17, 19, B)))
    ic.paste(layer(lambda l: l.fill_rect(7, 6, 22, 23, O)))
    ic.paste(layer(lambda l: l.fill_rect(12, 11, 29, 29, W)))
    return ic.bitmap(13, 12, CHAR_A, {'#': K}, scale=2)


def profile_update():
    ic = floppy(Icon(), 2, 2, 24, 24)
    ic.paste(layer(lambda l: l.ellipse(23.5, 23.5, 8, 8, W)))
    return curved_arrow(ic, 23.5, 23.5, 4.5, 120, 20, O, w=2.2, head=3)


def copy_to_screen():
    ic = page(Icon(), 1, 1, 14, 17, fold=4)
    monitor(ic, 12, 14, 30, 26)
    return arrow(ic, 12, 7, 22, 14, shaft=1.6, head=4, fill=O)


def integrate():
    ic = raster_bars(Icon(), 3, 18, 28, 30)
    arrow(ic, 4, 2, 14, 15, shaft=1.6, head=4, fill=O)
    arrow(ic, 27, 2, 17, 15, shaft=1.6, head=4, fill=B)
    return ic


def help_icon():
    return circle_letter('?')


def about_icon():
    return circle_letter('i')


ICONS = [
    (0, "pencil", lambda: pencil()),
    (2, "brush", brush),
    (3, "fill", fill_bucket),
    (5, "fill", fill_bucket),
    (6, "spray", spray),
    (10, "spray", spray),
    (12, "rectangle", rectangle),
    (14, "ellipse", ellipse),
    (15, "character-cell", character_cell),
    (16, "plain-text", plain_text),
    (17, "line", line_tool),
    (18, "polyline", polyline),
    (19, "ellipse-path", ellipse_path),
    (20, "text", text_tool),
    (21, "select", select_tool),
    (22, "scalpel", scalpel),
    (23, "palette", palette),
    (24, "arrow-left", lambda: arrow_icon('left')),
    (25, "settings", lambda: gear(Icon(), 16, 16, 14.5, 10.5, 4.5)),
    (26, "import", lambda: box_with_arrow(False)),
    (27, "export", lambda: box_with_arrow(True)),
    (28, "copy", copy_pages),
    (29, "mask", carnival_mask),
    (30, "mirror-horizontal", lambda: mirror(False)),
    (31, "mirror-vertical", lambda: mirror(True)),
    (32, "apply", check),
    (33, "cancel", cross),
    (34, "remap", remap),
    (37, "palette", palette),
    (38, "copy", copy_pages),
    (39, "paste", clipboard),
    (40, "cut", scissors),
    (41, "refresh", refresh),
    (42, "help", help_icon),
    (43, "undo", undo),
    (44, "rename", rename),
    (45, "mirror-horizontal", lambda: mirror(False)),
    (46, "move", move),
    (47, "delete", lambda: trash(Icon())),
    (48, "open", open_folder),
    (49, "save", lambda: floppy(Icon())),
    (51, "thumbnail", thumbnail),
    (52, "new", new_page),
    (53, "resize", resize),
    (54, "full-screen", full_screen),
    (55, "invert", invert),
    (57, "clear", eraser),
    (60, "zoom", zoom),
    (64, "clear-selection", clear_selection),
    (65, "folder-up", folder_up),
    (66, "options", options),
    (67, "grid", plain_grid),
    (68, "map", folded_map),
    (69, "remap", remap),
    (75, "underline", lambda: letter_icon('U', 'under')),
    (76, "align-left", lambda: align('left')),
    (78, "outline", outline_letter),
    (79, "shadow", shadow_letter),
    (80, "new-folder", new_folder),
    (83, "rotate-left", lambda: rotate_icon(False)),
    (84, "rotate-right", lambda: rotate_icon(True)),
    (85, "strikeout", lambda: letter_icon('S', 'strike')),
    (87, "invert", invert),
    (88, "clear-mask", clear_mask),
    (89, "duplicate", lambda: copy_pages(True)),
    (95, "resize", resize),
    (96, "rectangle", rectangle),
    (98, "ellipse", ellipse),
    (102, "character-options", character_options),
    (103, "image-and-mask", image_and_mask),
    (104, "screen-list", screen_list),
    (105, "tiles", tile_editor),
    (106, "layout-view", layout_view),
    (107, "graphics-view", graphics_view),
    (108, "redo", lambda: undo(True)),
    (109, "center", center),
    (110, "trim", trim),
    (112, "filled-rectangle", lambda: rectangle(True)),
    (114, "filled-ellipse", lambda: ellipse(True)),
    (117, "guides", guides),
    (118, "overscan", overscan),
    (119, "pmg", pmg),
    (120, "dli", dli),
    (121, "registers", chip),
    (122, "edit", edit_pixels),
    (123, "pixel-grid", pixel_grid),
    (124, "arrow-up", lambda: arrow_icon('up')),
    (125, "arrow-down", lambda: arrow_icon('down')),
    (126, "arrow-right", lambda: arrow_icon('right')),
    (127, "arrow-left", lambda: arrow_icon('left')),
    (134, "map", folded_map),
    (139, "view", lambda: eye(Icon())),
    (140, "tile-from-selection", tile_from_selection),
    (141, "rename", rename),
    (142, "layer-up", lambda: layers(True)),
    (143, "layer-down", lambda: layers(False)),
    (144, "about", about_icon),
    (149, "graphics-mode", graphics_mode),
    (152, "attribute", attribute),
    (158, "mask-overlay", mask_overlay),
    (160, "add", add),
    (161, "delete", lambda: trash(Icon())),
    (162, "character-set", character_set),
    (163, "align-right", lambda: align('right')),
    (164, "tile-grid", tile_grid),
    (165, "resize", resize),
    (167, "auto-mask", auto_mask),
    (169, "variants", variants),
    (175, "update", profile_update),
    (176, "bold", lambda: letter_icon('B')),
    (177, "italic", lambda: letter_icon('I', shear=0.35)),
    (178, "underline", lambda: letter_icon('U', 'under')),
    (179, "strikeout", lambda: letter_icon('S', 'strike')),
    (180, "align-left", lambda: align('left')),
    (181, "align-center", lambda: align('center')),
    (182, "align-right", lambda: align('right')),
    (183, "guide-horizontal", lambda: guide_add(False)),
    (184, "guide-vertical", lambda: guide_add(True)),
    (188, "copy-to-screen", copy_to_screen),
    (189, "integrate", integrate),
]


def write_preview(path, icons, scale=3):
    rgb = {'0': (0, 0, 0), '1': (255, 255, 255), '2': (60, 100, 220), '3': (240, 140, 40), '.': (200, 200, 190)}
    cols, rows = 16, 12
    width, height = cols * SIZE * scale, rows * SIZE * scale
    pixels = [[(120, 120, 120)] * width for _ in range(height)]
    for index, ic in icons.items():
        ox, oy = (index % cols) * SIZE * scale, (index // cols) * SIZE * scale
        for y in range(SIZE):
            for x in range(SIZE):
                for j in range(scale):
                    for i in range(scale):
                        pixels[oy + y * scale + j][ox + x * scale + i] = rgb[ic.p[y][x]]
    raw = b''.join(b'\0' + bytes(v for px in row for v in px) for row in pixels)

    def chunk(tag, data):
        return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data) & 0xffffffff)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument('--out', default=os.path.join(here, '..', 'resources', 'icons', 'sheet'))
    parser.add_argument('--preview')
    args = parser.parse_args()
    icons = {index: draw() for index, _, draw in ICONS}
    os.makedirs(args.out, exist_ok=True)
    for name in os.listdir(args.out):
        if name.endswith('.txt'):
            os.remove(os.path.join(args.out, name))
    for index, word, _ in ICONS:
        with open(os.path.join(args.out, '%03d-%s.txt' % (index, word)), 'w') as f:
            f.write(icons[index].text_map())
    if args.preview:
        write_preview(args.preview, icons)


if __name__ == '__main__':
    main()
