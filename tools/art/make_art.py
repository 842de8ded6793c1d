#!/usr/bin/env python3
"""Draws the game's art as flat SVG (one palette, flat fills only, no text) into assets/art/.

Run from anywhere: python3 tools/art/make_art.py. Each image is a function of a few
shapes, so a family (icons in five levels, animation frames, patterns) stays consistent.
The SVG loader the game uses draws paths and flat fills well and gradients poorly, and
draws no text: captions are labels of the layouts."""

import math
import os
import random
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "art")

# The palette: a Hong Kong evening, warm lights on deep blue.
INK = "#1b1f27"
NIGHT = "#232a36"
DUSK = "#2f3a4d"
SLATE = "#46546b"
MIST = "#8fa0b8"
CREAM = "#f5efe0"
PAPER = "#fffaf0"
GOLD = "#ffd54f"
AMBER = "#ffa726"
CORAL = "#ef5350"
RUBY = "#c62828"
TEAL = "#26a69a"
JADE = "#2e7d5b"
SKY = "#4fc3f7"
AZURE = "#1e88e5"
PLUM = "#8e5ac8"
LEAF = "#66bb6a"
SKIN = ["#f2c7a5", "#e8b48f", "#d9a07a", "#f5d0b5", "#c98d66"]
HAIR = ["#2d2a32", "#4a3426", "#1f1f1f", "#6b4a2f", "#3a2f45"]
LEVELS = [CORAL, AMBER, GOLD, "#9ccc65", LEAF]  # level 1 (low) to 5 (high)

written = []


def svg(folder, name, w, h, body, view=None):
    """Writes one image; `view` (x, y, w, h) shows only that part of the drawing, at w x h."""
    os.makedirs(os.path.join(ROOT, folder), exist_ok=True)
    path = os.path.join(ROOT, folder, name + ".svg")
    vx, vy, vw, vh = view or (0, 0, w, h)
    with open(path, "w", encoding="utf-8") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="{vx} {vy} {vw} {vh}">\n')
        f.write(body)
        f.write("</svg>\n")
    written.append(f"{folder}/{name}")


def rect(x, y, w, h, fill, rx=0, opacity=1):
    op = f' opacity="{opacity}"' if opacity != 1 else ""
    return f'<rect x="{x:.1f}" y="{y:.1f}" width="{w:.1f}" height="{h:.1f}" rx="{rx}" fill="{fill}"{op}/>\n'


def circle(cx, cy, r, fill, opacity=1, stroke=None, sw=0):
    op = f' opacity="{opacity}"' if opacity != 1 else ""
    st = f' stroke="{stroke}" stroke-width="{sw}"' if stroke else ""
    return f'<circle cx="{cx:.1f}" cy="{cy:.1f}" r="{r:.1f}" fill="{fill}"{st}{op}/>\n'


def ellipse(cx, cy, rx, ry, fill, opacity=1):
    op = f' opacity="{opacity}"' if opacity != 1 else ""
    return f'<ellipse cx="{cx:.1f}" cy="{cy:.1f}" rx="{rx:.1f}" ry="{ry:.1f}" fill="{fill}"{op}/>\n'


def poly(points, fill, opacity=1):
    op = f' opacity="{opacity}"' if opacity != 1 else ""
    pts = " ".join(f"{x:.1f},{y:.1f}" for x, y in points)
    return f'<polygon points="{pts}" fill="{fill}"{op}/>\n'


def path(d, fill="none", stroke=None, sw=0, opacity=1, cap="round"):
    op = f' opacity="{opacity}"' if opacity != 1 else ""
    st = f' stroke="{stroke}" stroke-width="{sw}" stroke-linecap="{cap}" stroke-linejoin="round"' if stroke else ""
    return f'<path d="{d}" fill="{fill}"{st}{op}/>\n'


def star(cx, cy, r, points, fill, inner=0.45, turn=0.0, opacity=1):
    pts = []
    for i in range(points * 2):
        a = math.pi * i / points - math.pi / 2 + turn
        rr = r if i % 2 == 0 else r * inner
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return poly(pts, fill, opacity)


def group(body, transform):
    return f'<g transform="{transform}">\n{body}</g>\n'


# ---------------------------------------------------------------- scenery

def skyline(rng, y0, h, count, colour, lit=None, w=720, minw=40, maxw=110, windows=0.0):
    out, x = "", -10
    while x < w:
        bw = rng.uniform(minw, maxw)
        bh = rng.uniform(h * 0.35, h)
        out += rect(x, y0 - bh, bw, bh + 2, colour)
        if rng.random() < 0.3:  # a spire or a stepped top
            out += rect(x + bw * 0.35, y0 - bh - bh * 0.12, bw * 0.3, bh * 0.12 + 1, colour)
        if lit and windows > 0:
            for wy in range(int(y0 - bh + 12), int(y0 - 10), 22):
                for wx in range(int(x + 8), int(x + bw - 12), 16):
                    if rng.random() < windows:
                        out += rect(wx, wy, 7, 10, lit, opacity=0.85)
        x += bw + rng.uniform(-6, 8)
    return out


def sky_bands(colours, w, h):
    out, step = "", h / len(colours)
    for i, c in enumerate(colours):
        out += rect(0, i * step, w, step + 1, c)
    return out


def harbour(y, w, h, colour, rng):
    out = rect(0, y, w, h - y, colour)
    for _ in range(26):
        ly = rng.uniform(y + 10, h - 10)
        lx = rng.uniform(0, w)
        out += rect(lx, ly, rng.uniform(30, 120), 3, CREAM, opacity=0.18)
    return out


def person(x, y, s, skin, hair, shirt, pants=INK, back=False):
    """A standing figure, feet at (x, y), s = height."""
    head = s * 0.13
    out = rect(x - s * 0.1, y - s * 0.45, s * 0.08, s * 0.45, pants, rx=s * 0.03)
    out += rect(x + s * 0.02, y - s * 0.45, s * 0.08, s * 0.45, pants, rx=s * 0.03)
    out += rect(x - s * 0.16, y - s * 0.78, s * 0.32, s * 0.38, shirt, rx=s * 0.06)
    out += circle(x, y - s * 0.86, head, skin)
    if back:
        out += circle(x, y - s * 0.87, head * 1.02, hair)
    else:
        out += path(f"M{x - head:.1f},{y - s * 0.86:.1f} a{head:.1f},{head:.1f} 0 0 1 {2 * head:.1f},0 "
                    f"l0,-{head * 0.2:.1f} a{head:.1f},{head * 0.9:.1f} 0 0 0 -{2 * head:.1f},0 z", hair)
    return out


def opening():
    rng = random.Random(1)
    # 01: the harbour at dawn: a city to start a career in.
    b = sky_bands(["#3b3f6b", "#5a4f7d", "#8c5f86", "#c9727a", "#f09a6e", "#ffc07a"], 720, 760)
    b += circle(520, 700, 90, "#ffe3a0")
    b += rect(0, 700, 720, 80, "#f7b27a", opacity=0.5)
    b += skyline(rng, 780, 420, 0, "#4a4268", w=720)
    b += skyline(rng, 800, 300, 0, "#2f2b47", lit=GOLD, windows=0.08)
    b += harbour(800, 720, 1280, "#263048", rng)
    b += poly([(80, 1010), (300, 1010), (270, 1050), (110, 1050)], CREAM)  # a Star Ferry
    b += rect(130, 975, 120, 35, "#2e7d5b", rx=6)
    b += rect(150, 983, 80, 14, PAPER, opacity=0.8)
    b += circle(520, 930, 70, "#ffe3a0", opacity=0.15)
    svg("opening", "opening01", 720, 880, b, view=(0, 220, 720, 880))

    # 02: a tram street: crowds, signs, the daily commute.
    b = rect(0, 0, 720, 1280, "#30384a")
    for i, (x, c) in enumerate([(0, "#3c4a63"), (250, "#45526e"), (500, "#3a465e")]):
        b += rect(x, 0, 240, 900, c)
        for wy in range(40, 860, 70):
            for wx in range(x + 20, x + 220, 55):
                b += rect(wx, wy, 34, 40, "#56647f" if rng.random() < 0.7 else GOLD, rx=3)
    for (x, y, w, h, c) in [(30, 200, 90, 260, CORAL), (600, 120, 80, 300, TEAL), (300, 320, 140, 70, GOLD),
                            (520, 520, 150, 60, PLUM), (60, 560, 160, 60, AMBER)]:
        b += rect(x, y, w, h, c, rx=8)
        b += rect(x + 10, y + 10, w - 20, h - 20, PAPER, rx=4, opacity=0.25)
    b += rect(0, 900, 720, 380, "#3b3b44")
    b += rect(0, 1000, 720, 10, MIST, opacity=0.6)
    b += rect(0, 1120, 720, 10, MIST, opacity=0.6)
    # the tram
    b += rect(160, 640, 400, 380, "#2e7d5b", rx=24)
    b += rect(160, 820, 400, 20, CREAM)
    for wx in range(185, 540, 70):
        b += rect(wx, 670, 50, 110, "#cfe8f0", rx=6)
        b += rect(wx, 860, 50, 90, "#cfe8f0", rx=6)
    b += rect(170, 1000, 380, 20, INK)
    b += path("M360,640 L360,560 L320,520", stroke=INK, sw=6)
    for i in range(9):
        x = 40 + i * 80 + rng.uniform(-15, 15)
        b += person(x, 1260, rng.uniform(210, 250), SKIN[i % 5], HAIR[i % 5],
                    [CORAL, AZURE, GOLD, TEAL, PLUM, SLATE, AMBER, LEAF, CREAM][i], back=True)
    svg("opening", "opening02", 720, 880, b, view=(0, 400, 720, 880))

    # 03: the first desk: a screen, a plant, the city outside.
    b = rect(0, 0, 720, 1280, "#e9e2d2")
    b += rect(60, 120, 600, 520, "#9ec3dd", rx=10)
    b += skyline(rng, 640, 380, 0, "#7ea6c4", w=660)
    b += rect(60, 120, 600, 520, "none", rx=10)
    b += rect(60, 370, 600, 14, "#d8cfbc")
    b += rect(352, 120, 16, 520, "#d8cfbc")
    b += rect(0, 780, 720, 500, "#b08a62")
    b += rect(0, 780, 720, 30, "#c89f74")
    b += rect(230, 540, 300, 210, INK, rx=14)
    b += rect(246, 556, 268, 170, "#5fa8d3", rx=6)
    for i, c in enumerate([GOLD, CREAM, CREAM, TEAL]):
        b += rect(266, 580 + i * 34, 120 + (i * 37) % 100, 14, c, rx=7)
    b += rect(355, 750, 50, 40, SLATE)
    b += rect(300, 785, 160, 14, SLATE, rx=7)
    b += rect(90, 700, 80, 90, CORAL, rx=10)
    for a in range(-60, 61, 30):
        r = math.radians(a - 90)
        b += ellipse(130 + 55 * math.cos(r), 690 + 55 * math.sin(r), 20, 42, LEAF)
    b += rect(560, 730, 90, 60, PAPER, rx=4)
    b += rect(570, 720, 90, 60, CREAM, rx=4)
    b += person(380, 1330, 620, SKIN[0], HAIR[0], AZURE, back=True)
    svg("opening", "opening03", 720, 880, b, view=(0, 300, 720, 880))

    # 04: a rooftop at night: the other life, of martial arts.
    b = sky_bands(["#141826", "#1a2033", "#222a40", "#2a3350"], 720, 1280)
    b += circle(360, 640, 250, "#fff4d0")
    b += circle(360, 640, 290, "#fff4d0", opacity=0.15)
    for _ in range(40):
        b += circle(rng.uniform(0, 720), rng.uniform(0, 600), rng.uniform(1, 2.5), CREAM, opacity=0.7)
    b += skyline(rng, 1000, 240, 0, "#1a1f30", lit=GOLD, windows=0.12)
    b += rect(0, 1000, 720, 280, "#2b3145")
    b += rect(0, 1000, 720, 16, SLATE)
    # the fighter, in a stance
    x, y = 330, 1000
    b += path(f"M{x - 20},{y - 160} L{x - 110},{y}", stroke=INK, sw=34)
    b += path(f"M{x + 20},{y - 160} L{x + 90},{y - 80} L{x + 120},{y}", stroke=INK, sw=34)
    b += rect(x - 50, y - 330, 100, 190, INK, rx=30)
    b += path(f"M{x + 30},{y - 300} L{x + 150},{y - 340}", stroke=INK, sw=28)
    b += path(f"M{x - 30},{y - 290} L{x - 120},{y - 240} L{x - 70},{y - 200}", stroke=INK, sw=28)
    b += circle(x + 8, y - 375, 42, INK)
    b += path(f"M{x - 30},{y - 385} L{x - 110},{y - 395} L{x - 100},{y - 370}", fill=CORAL)
    b += rect(x - 50, y - 230, 100, 18, CORAL)
    svg("opening", "opening04", 720, 880, b, view=(0, 240, 720, 880))


def locations():
    """Backgrounds laid out for the day screen: the top 330 px sit under the bars and icons, the
    action panel covers the bottom, so each scene tells itself in the band between."""
    rng = random.Random(2)
    # The office: windows on the harbour, a row of desks.
    b = rect(0, 0, 720, 1280, "#d9d3c5")
    b += rect(0, 340, 720, 240, "#a9c9df")
    b += skyline(rng, 580, 200, 0, "#86acc7")
    b += skyline(rng, 580, 120, 0, "#6f93b0", lit=PAPER, windows=0.05)
    for x in range(0, 721, 180):
        b += rect(x - 8, 340, 16, 240, "#c8c0ae")
    b += rect(0, 330, 720, 14, "#bdb4a0")
    b += rect(0, 576, 720, 16, "#bdb4a0")
    b += rect(0, 592, 720, 688, "#cfc6b2")
    for x in range(20, 720, 240):
        y = 720
        b += rect(x, y, 210, 24, "#8d6e52", rx=4)
        b += rect(x + 10, y + 24, 14, 70, "#6d5440")
        b += rect(x + 186, y + 24, 14, 70, "#6d5440")
        b += rect(x + 60, y - 90, 100, 76, INK, rx=6)
        b += rect(x + 68, y - 82, 84, 58, "#5fa8d3" if x % 3 else "#7cc0a0", rx=3)
        b += rect(x + 100, y - 14, 20, 14, SLATE)
        b += rect(x + 20, y - 40, 26, 40, CREAM, rx=3)
    b += rect(640, 600, 60, 90, LEAF, rx=28)
    b += rect(655, 680, 30, 40, AMBER, rx=6)
    b += rect(0, 800, 720, 480, "#bfb59f")
    svg("location", "bg_office", 720, 1280, b)

    # Home: a small flat, the neighbours' windows outside.
    b = rect(0, 0, 720, 1280, "#e8d9c0")
    b += rect(70, 350, 330, 260, "#33405a", rx=8)
    b += skyline(rng, 610, 240, 0, "#465573", lit=GOLD, windows=0.2, w=400)
    b += rect(0, 340, 70, 280, "#e8d9c0") + rect(400, 340, 40, 280, "#e8d9c0")
    b += rect(70, 350, 10, 260, "#c9b490") + rect(390, 350, 10, 260, "#c9b490") + rect(70, 475, 330, 10, "#c9b490")
    b += rect(50, 606, 370, 18, "#c9b490", rx=4)
    b += rect(460, 420, 120, 150, CORAL, rx=8) + circle(520, 480, 34, GOLD)  # a poster
    b += rect(0, 780, 720, 500, "#b98f66")
    for x in range(0, 720, 120):
        b += rect(x, 780, 4, 500, "#a57d57")
    b += rect(430, 690, 270, 160, "#7e5ea8", rx=20)  # the bed
    b += rect(430, 640, 70, 110, "#6a4d91", rx=14)
    b += rect(450, 670, 230, 36, PAPER, rx=12)
    b += rect(90, 730, 250, 22, "#8d6e52", rx=6)  # the table
    b += rect(110, 752, 16, 90, "#6d5440") + rect(304, 752, 16, 90, "#6d5440")
    b += rect(140, 684, 60, 46, PAPER, rx=8)
    b += rect(250, 656, 16, 74, SLATE) + poly([(222, 656), (294, 656), (280, 612), (236, 612)], GOLD)
    svg("location", "bg_home", 720, 1280, b)

    # The field: a street of neon signs at dusk above the map.
    b = sky_bands(["#2a2d55", "#3c3466", "#5b3d6e", "#7d4a6e"], 720, 420)
    b += skyline(rng, 420, 300, 0, "#3b3458", lit=GOLD, windows=0.12)
    b += rect(0, 400, 720, 880, "#2b2f3f")
    for (x, y, w, h, c) in [(20, 160, 60, 180, CORAL), (100, 300, 140, 44, GOLD), (620, 140, 70, 200, TEAL),
                            (430, 250, 140, 50, PLUM), (300, 340, 110, 40, SKY)]:
        b += rect(x - 6, y - 6, w + 12, h + 12, c, rx=10, opacity=0.3)
        b += rect(x, y, w, h, c, rx=8)
        b += rect(x + 8, y + 8, w - 16, h - 16, INK, rx=4, opacity=0.35)
    for y in range(420, 1280, 60):
        b += rect(0, y, 720, 2, SLATE, opacity=0.5)
    svg("location", "bg_field", 720, 1280, b)

    # The battle: a rooftop ring at dusk under the grid, the city behind the opponent.
    b = sky_bands(["#1d2238", "#2a2746", "#44305a", "#6e3b5e"], 720, 400)
    b += circle(600, 150, 60, "#ffb48a", opacity=0.9)
    b += skyline(rng, 380, 260, 0, "#2a2440", lit=AMBER, windows=0.1)
    b += rect(0, 380, 720, 900, "#3a3346")
    b += rect(0, 380, 720, 12, CORAL, opacity=0.8)
    b += rect(60, 390, 600, 560, "#453c53", rx=36)
    b += rect(80, 410, 560, 520, "#4e4560", rx=28)
    for x in (70, 650):
        b += circle(x, 395, 10, GOLD)
        b += circle(x, 945, 10, GOLD)
    b += rect(0, 970, 720, 310, "#2f2a3a")
    svg("location", "bg_battle", 720, 1280, b)

    # Popup backgrounds: plain, office and field.
    for name, base, accent in [("bg_popup", NIGHT, SLATE), ("bg_popup_office", "#3a4660", "#5fa8d3"),
                               ("bg_popup_field", "#3c3052", PLUM)]:
        b = rect(0, 0, 720, 1280, base)
        for i in range(8):
            b += rect(0, 160 * i, 720, 80, accent, opacity=0.08)
        b += rect(20, 20, 680, 1240, "none", rx=24)
        svg("location", name, 720, 1280, b)


def map_hk():
    """Hong Kong, much simplified, 720 x 760, drawn in its top 560 (the field's info panel covers the
    rest): the districts' x, y (content/Data/districts.json) fall on their land."""
    b = rect(0, 0, 720, 760, "#3f7fb0")
    for i in range(10):
        b += rect(0, i * 80 + 30, 720, 4, "#5b95c2", opacity=0.6)
    land, far = "#8cbf7a", "#76ad68"
    b += poly([(0, 0), (720, 0), (720, 140), (660, 160), (600, 150), (540, 170), (470, 165), (400, 172), (330, 165),
               (260, 175), (180, 160), (100, 175), (40, 160), (0, 170)], far)  # New Territories
    b += poly([(590, 40), (660, 30), (715, 80), (710, 220), (680, 300), (620, 310), (590, 250), (605, 160)], far)  # Sai Kung
    b += poly([(240, 165), (580, 160), (600, 250), (560, 300), (470, 330), (440, 365), (360, 365), (330, 320),
               (250, 290)], land)  # Kowloon
    b += poly([(220, 420), (300, 395), (420, 392), (520, 398), (580, 430), (570, 500), (480, 530), (330, 530),
               (240, 500)], land)  # the island
    b += poly([(10, 310), (100, 290), (190, 310), (210, 380), (180, 450), (90, 470), (20, 440)], far)  # Lantau
    b += ellipse(165, 525, 40, 20, land)  # Cheung Chau
    b += poly([(395, 150), (425, 118), (455, 116), (485, 145), (465, 172), (415, 172)], "#6a9a5d")  # Lion Rock
    b += poly([(330, 500), (362, 462), (398, 500), (365, 524)], "#6a9a5d")  # the Peak
    for (x, y) in [(640, 470), (660, 545), (520, 575)]:
        b += ellipse(x, y, 34, 12, far)
    b += path("M250,380 C340,372 450,372 590,385", stroke="#cfe8f0", sw=4, opacity=0.7)
    svg("map", "map_hk", 720, 760, b)
    # a district marker, tinted by the map when locked
    b = circle(48, 44, 36, INK, opacity=0.25)
    b += path("M48,90 C30,62 12,50 12,34 A36,36 0 0 1 84,34 C84,50 66,62 48,90 Z", CORAL)
    b += circle(48, 34, 15, PAPER)
    svg("map", "district_pin", 96, 96, b)
    b = circle(24, 24, 22, GOLD)
    b += path("M12,25 L21,34 L37,15", stroke=INK, sw=6)
    svg("map", "ko", 48, 48, b)


DISTRICTS = {  # the landmark each district button shows
    "district_hk01": lambda: rect(40, 40, 18, 50, PAPER) + rect(62, 28, 20, 62, CREAM) + poly([(62, 28), (72, 14), (82, 28)], CREAM),
    "district_hk02": lambda: rect(36, 30, 22, 44, CORAL, rx=4) + rect(62, 40, 26, 20, GOLD, rx=4) + rect(62, 64, 22, 26, TEAL, rx=4),
    "district_hk03": lambda: "".join(rect(30 + i * 20, 44, 16, 40, c, rx=3) for i, c in enumerate([CORAL, GOLD, SKY])) +
    poly([(26, 44), (94, 44), (84, 30), (36, 30)], PAPER),
    "district_hk04": lambda: rect(30, 44, 60, 34, "#2e7d5b", rx=8) + rect(36, 50, 14, 12, PAPER) + rect(54, 50, 14, 12, PAPER) +
    rect(72, 50, 12, 12, PAPER) + rect(30, 78, 60, 6, INK),
    "district_hk05": lambda: rect(50, 36, 20, 54, CREAM) + poly([(46, 36), (74, 36), (60, 18)], CORAL) + circle(60, 48, 6, INK),
    "district_hk06": lambda: poly([(24, 70), (96, 70), (82, 86), (36, 86)], PAPER) + poly([(58, 24), (58, 66), (84, 66)], CREAM),
    "district_hk07": lambda: rect(28, 56, 64, 30, LEAF) + poly([(34, 56), (50, 36), (66, 56)], CORAL) + rect(42, 64, 14, 22, "#8d6e52"),
    "district_hk08": lambda: ellipse(60, 80, 36, 10, LEAF) + poly([(48, 76), (60, 26), (72, 76)], PAPER) +
    "".join(circle(56 + (i % 2) * 8, 40 + i * 8, 4, CORAL) for i in range(4)),
    "district_hk09": lambda: rect(30, 44, 60, 44, SLATE) + rect(36, 24, 12, 22, SLATE) + "".join(rect(36 + i * 14, 54, 8, 8, GOLD) for i in range(4)),
    "district_hk10": lambda: rect(34, 46, 52, 24, "#b08a62") + poly([(30, 46), (90, 46), (60, 28)], "#8d6e52") +
    "".join(rect(38 + i * 14, 70, 4, 18, "#6d5440") for i in range(4)),
    "district_hk11": lambda: poly([(20, 86), (40, 46), (58, 38), (76, 30), (92, 44), (100, 86)], "#6a9a5d") + circle(78, 38, 5, INK),
}


def districts():
    for name, symbol in DISTRICTS.items():
        b = circle(60, 64, 52, INK, opacity=0.35) + circle(60, 60, 52, AZURE) + circle(60, 60, 46, "#2b6cb0")
        b += symbol()
        # The game writes the district's name over the middle: dim the landmark under it.
        b += rect(14, 44, 92, 34, INK, rx=12, opacity=0.55)
        svg("map", name, 120, 120, b)


def face(cx, cy, r, skin, hair, style, shirt, mood=1.0, brows=0, glasses=False, beard=False):
    """A head and shoulders portrait."""
    out = rect(cx - r * 1.5, cy + r * 0.9, r * 3, r * 1.6, shirt, rx=r * 0.7)
    out += poly([(cx - r * 0.35, cy + r * 0.9), (cx + r * 0.35, cy + r * 0.9), (cx, cy + r * 1.35)], PAPER)
    out += rect(cx - r * 0.25, cy + r * 0.6, r * 0.5, r * 0.4, skin)
    if style == "long":
        out += rect(cx - r * 1.05, cy - r * 0.4, r * 2.1, r * 1.7, hair, rx=r * 0.6)
    out += ellipse(cx, cy, r * 0.9, r, skin)
    if style == "short":
        out += path(f"M{cx - r * 0.92},{cy - r * 0.1} C{cx - r},{cy - r * 1.3} {cx + r},{cy - r * 1.3} "
                    f"{cx + r * 0.92},{cy - r * 0.1} C{cx + r * 0.6},{cy - r * 0.7} {cx - r * 0.4},{cy - r * 0.8} Z", hair)
    elif style == "bun":
        out += circle(cx, cy - r * 1.05, r * 0.38, hair)
        out += path(f"M{cx - r * 0.92},{cy - r * 0.05} C{cx - r},{cy - r * 1.25} {cx + r},{cy - r * 1.25} "
                    f"{cx + r * 0.92},{cy - r * 0.05} C{cx + r * 0.5},{cy - r * 0.6} {cx - r * 0.5},{cy - r * 0.6} Z", hair)
    elif style == "long":
        out += path(f"M{cx - r * 0.95},{cy + r * 0.2} C{cx - r * 1.1},{cy - r * 1.3} {cx + r * 1.1},{cy - r * 1.3} "
                    f"{cx + r * 0.95},{cy + r * 0.2} C{cx + r * 0.7},{cy - r * 0.5} {cx},{cy - r * 0.75} "
                    f"{cx - r * 0.2},{cy - r * 0.45} C{cx - r * 0.5},{cy - r * 0.2} Z", hair)
    elif style == "spiky":
        pts = [(cx - r * 0.95, cy - r * 0.05)]
        for i in range(7):
            a = math.pi * (1 + i / 6)
            pts.append((cx + r * 1.25 * math.cos(a - 0.2), cy - r * 0.2 + r * 1.2 * math.sin(a - 0.2)))
            pts.append((cx + r * 0.85 * math.cos(a), cy - r * 0.15 + r * 0.85 * math.sin(a)))
        pts.append((cx + r * 0.95, cy - r * 0.05))
        out += poly(pts, hair)
    elif style == "bald":
        out += path(f"M{cx - r * 0.9},{cy} C{cx - r * 0.95},{cy - r * 0.3} {cx - r * 0.8},{cy - r * 0.4} {cx - r * 0.7},{cy - r * 0.2} Z", hair)
        out += path(f"M{cx + r * 0.9},{cy} C{cx + r * 0.95},{cy - r * 0.3} {cx + r * 0.8},{cy - r * 0.4} {cx + r * 0.7},{cy - r * 0.2} Z", hair)
    ey = cy + r * 0.1
    for side in (-1, 1):
        out += ellipse(cx + side * r * 0.35, ey, r * 0.09, r * 0.12, INK)
        out += path(f"M{cx + side * r * 0.5},{ey - r * 0.25 - brows * side * r * 0.05} "
                    f"L{cx + side * r * 0.2},{ey - r * 0.25 + brows * side * r * 0.05}", stroke=hair, sw=r * 0.08)
    if glasses:
        for side in (-1, 1):
            out += circle(cx + side * r * 0.35, ey, r * 0.22, "none", stroke=INK, sw=r * 0.05)
        out += path(f"M{cx - r * 0.13},{ey} L{cx + r * 0.13},{ey}", stroke=INK, sw=r * 0.05)
    my = cy + r * 0.55
    bend = r * 0.18 * mood
    out += path(f"M{cx - r * 0.25},{my} Q{cx},{my + bend} {cx + r * 0.25},{my}", stroke="#8a4a3a", sw=r * 0.07)
    out += ellipse(cx - r * 0.55, cy + r * 0.35, r * 0.13, r * 0.08, CORAL, opacity=0.35)
    out += ellipse(cx + r * 0.55, cy + r * 0.35, r * 0.13, r * 0.08, CORAL, opacity=0.35)
    if beard:
        out += path(f"M{cx - r * 0.6},{cy + r * 0.4} Q{cx},{cy + r * 1.35} {cx + r * 0.6},{cy + r * 0.4} "
                    f"Q{cx},{cy + r * 0.85} {cx - r * 0.6},{cy + r * 0.4} Z", hair)
    return out


NPC_LOOKS = {  # ids whose look the name asks for: style, shirt, mood, beard, mask
    "11011": ("bald", "#7d6b5d", 0.8, True, False), "11012": ("bun", PLUM, -0.3, False, False),
    "11013": ("short", AMBER, 0.4, False, False), "11017": ("short", PAPER, -0.6, False, False),
    "11021": ("spiky", CORAL, 0.6, False, False), "11023": ("spiky", RUBY, 1.0, False, False),
    "11024": ("bald", PAPER, 0.7, True, False), "11030": ("short", INK, 0.2, False, False),
    "11031": ("bald", "#7a4a2a", 0.3, True, False), "11032": ("short", GOLD, 1.0, False, False),
    "11041": ("bald", "#5d7a8a", 0.5, True, False), "11042": ("long", "#8d8d8d", 0.1, True, False),
    "11043": ("short", INK, -0.2, False, False), "11044": ("bun", PAPER, 0.0, True, False),
    "11045": ("bald", "#5d4037", -0.4, True, False), "11047": ("short", INK, -0.8, False, True),
}


def npc_portrait(npc_id):
    rng = random.Random(npc_id)
    tier = int(npc_id[3]) if len(npc_id) > 3 and npc_id[3].isdigit() else 1
    style, shirt, mood, beard, mask = NPC_LOOKS.get(npc_id, (
        rng.choice(["short", "spiky", "bald", "long", "bun"]), rng.choice([SLATE, TEAL, RUBY, AZURE, JADE, AMBER]),
        rng.uniform(-0.6, 0.6), rng.random() < 0.25, False))
    backs = {1: "#e9d8c4", 2: "#f2c4a0", 3: "#e8b8c8", 4: "#f4b8b0"}
    b = rect(0, 0, 256, 256, backs.get(tier, "#e9d8c4"))
    b += star(128, 118, 118, 6 + 2 * tier, PAPER, inner=0.8, opacity=0.35)
    b += face(128, 112, 62, rng.choice(SKIN), rng.choice(HAIR), style, shirt, mood, 1, rng.random() < 0.2, beard)
    if mask:
        b += rect(58, 96, 140, 40, INK, rx=16) + ellipse(100, 116, 12, 7, PAPER) + ellipse(156, 116, 12, 7, PAPER)
    for i in range(tier):  # rank marks
        b += star(24 + i * 22, 232, 9, 5, GOLD)
    svg("portraits", f"npc_{npc_id}", 256, 256, b)


def portraits():
    # The five playable characters.
    chars = [  # the sunny geek, the proud city girl, the village kid, the poor poet, the shy beauty
        ("short", AZURE, "#bfe3f5", 1.1, 0, True, False),
        ("long", CORAL, "#f3c8c0", 0.5, 1, False, False),
        ("spiky", AMBER, GOLD, 1.3, 0, False, False),
        ("bun", "#6d7c4f", "#d5c3ec", 0.3, -1, True, False),
        ("long", TEAL, "#b9dfcf", 0.6, -1, False, False),
    ]
    for i, (style, shirt, bg, mood, brows, glasses, beard) in enumerate(chars):
        b = rect(0, 0, 256, 256, bg)
        b += circle(128, 110, 100, PAPER, opacity=0.35)
        b += face(128, 112, 62, SKIN[i], HAIR[i], style, shirt, mood, brows, glasses, beard)
        svg("portraits", f"portrait_{i + 1}", 256, 256, b)
        svg("portraits", f"char{i + 1:02d}", 256, 256, b)
    # Opponents: rivals of the city's martial world, stern faces on red.
    rivals = [("bald", INK, 0.1, 1, False, True), ("spiky", RUBY, -0.4, 1, False, False),
              ("short", SLATE, -0.2, 1, True, False), ("long", PLUM, 0.2, 1, False, False),
              ("bun", "#5d4037", -0.3, 1, False, True), ("short", TEAL, 0.0, 1, False, False),
              ("bald", AMBER, -0.5, 1, False, False), ("spiky", AZURE, 0.3, 1, True, False)]
    for i, (style, shirt, mood, brows, glasses, beard) in enumerate(rivals):
        b = rect(0, 0, 256, 256, ["#f4b8b0", "#f2c4a0", "#e8b8c8", "#f0c8a8"][i % 4])
        b += star(128, 118, 118, 12, PAPER, inner=0.8, opacity=0.35)
        b += face(128, 112, 62, SKIN[(i + 2) % 5], HAIR[(i + 1) % 5], style, shirt, mood, brows, glasses, beard)
        svg("portraits", f"opponent{i + 1}", 256, 256, b)


# ---------------------------------------------------------------- status icons

def icon_symbol(key, level, c):
    """The symbol of a status icon, on a 128 canvas; its look grows with the level."""
    if key == "workPerformance":  # a bar chart rising with the level
        out = ""
        for i in range(5):
            h = 14 + i * 12 if i < level else 10
            out += rect(30 + i * 14, 96 - h, 10, h, PAPER if i < level else c, rx=3)
        return out + path("M28,98 L100,98", stroke=PAPER, sw=4)
    if key == "workExperience":  # an open book with stars for the level
        out = path("M64,48 C50,38 34,38 24,42 L24,92 C34,88 50,88 64,98 Z", PAPER)
        out += path("M64,48 C78,38 94,38 104,42 L104,92 C94,88 78,88 64,98 Z", CREAM)
        for i in range(level):
            out += star(30 + i * 17, 30, 7, 5, GOLD)
        return out
    if key == "workRelation":  # two people, closer as the level grows, a heart between at the top
        gap = 32 - level * 3
        out = ""
        for side, col in ((-1, PAPER), (1, CREAM)):
            x = 64 + side * gap
            out += circle(x, 50, 11, col)
            out += rect(x - 12, 65, 24, 32, col, rx=10)
        if level >= 4:
            out += group(path("M0,10 C-12,2 -12,-8 -6,-10 C-2,-11 0,-8 0,-6 C0,-8 2,-11 6,-10 C12,-8 12,2 0,10 Z", CORAL),
                         "translate(64,64) scale(1.3)")
        return out
    if key == "mood":  # a face from gloom to a grin
        bend = (level - 3) * 9
        out = circle(64, 64, 34, PAPER)
        out += ellipse(52, 56, 4, 6, INK) + ellipse(76, 56, 4, 6, INK)
        out += path(f"M46,{78 - bend / 3:.1f} Q64,{78 + bend:.1f} 82,{78 - bend / 3:.1f}", stroke=INK, sw=5)
        if level == 1:
            out += ellipse(84, 66, 4, 7, SKY)
        return out
    if key == "fitness":  # a heart that grows and beats with the level
        k = 0.55 + 0.1 * level
        heart = "M0,34 C-34,10 -38,-10 -28,-22 C-18,-34 -4,-30 0,-18 C4,-30 18,-34 28,-22 C38,-10 34,10 0,34 Z"
        out = group(path(heart, PAPER), f"translate(64,60) scale({k:.2f})")
        if level >= 3:
            out += path("M20,96 L44,96 L52,84 L60,104 L68,90 L108,90", stroke=PAPER, sw=4, opacity=0.8)
        return out
    if key == "workExistence":  # an eye, opened wider with the level
        open_ = 6 + level * 4
        out = path(f"M24,64 Q64,{64 - open_ * 2} 104,64 Q64,{64 + open_ * 2} 24,64 Z", PAPER)
        out += circle(64, 64, 6 + level * 2, INK)
        out += circle(60, 60, 3, PAPER)
        return out
    return ""


def icons():
    keys = ["workPerformance", "workExperience", "workRelation", "mood", "fitness", "workExistence"]
    for key in keys:
        for level in range(1, 6):
            c = LEVELS[level - 1]
            b = circle(64, 68, 58, INK, opacity=0.25)
            b += circle(64, 64, 58, c)
            b += circle(64, 64, 50, INK, opacity=0.12)
            b += icon_symbol(key, level, c)
            svg("icons", f"{key}{level}", 128, 128, b)
    # The halo and the change effect: white, so the game tints them (green, red, yellow).
    b = ""
    for i, op in enumerate([0.12, 0.2, 0.32]):
        b += circle(80, 80, 78 - i * 8, PAPER, opacity=op)
    b += circle(80, 80, 56, PAPER, opacity=0.0)
    svg("icons", "icon_halo", 160, 160, b)
    b = ""
    for i in range(8):
        a = i * math.pi / 4
        b += poly([(80 + 20 * math.cos(a - 0.12), 80 + 20 * math.sin(a - 0.12)),
                   (80 + 76 * math.cos(a), 80 + 76 * math.sin(a)),
                   (80 + 20 * math.cos(a + 0.12), 80 + 20 * math.sin(a + 0.12))], PAPER, opacity=0.9)
    b += circle(80, 80, 22, PAPER, opacity=0.6)
    svg("icons", "effect", 160, 160, b)
    # Small money and experience marks for lists.
    b = circle(32, 34, 28, "#c9a22c") + circle(32, 30, 28, GOLD) + circle(32, 30, 20, AMBER, opacity=0.5)
    b += path("M40,20 C34,16 24,18 24,25 C24,33 40,29 40,37 C40,44 29,45 23,40 M32,14 L32,46", stroke=PAPER, sw=4)
    svg("icons", "icon_cash", 64, 64, b)
    b = circle(32, 34, 28, "#1b7a70") + circle(32, 30, 28, TEAL) + star(32, 31, 20, 5, PAPER)
    svg("icons", "icon_experience", 64, 64, b)
    # Arrows for a change: up and down, white to be tinted.
    svg("icons", "arrow_up", 64, 64, poly([(32, 6), (58, 36), (42, 36), (42, 58), (22, 58), (22, 36), (6, 36)], PAPER))
    svg("icons", "arrow_down", 64, 64, poly([(32, 58), (58, 28), (42, 28), (42, 6), (22, 6), (22, 28), (6, 28)], PAPER))


# ---------------------------------------------------------------- bars and buttons

def bars():
    svg("ui", "bar_back", 400, 40, rect(0, 0, 400, 40, INK, rx=20) + rect(3, 3, 394, 34, "#3a4254", rx=17))
    for name, c in [("bar_health", CORAL), ("bar_energy", GOLD), ("bar_mana", SKY), ("bar_fill", PAPER),
                    ("bar_exp", LEAF)]:
        b = rect(0, 0, 400, 40, c, rx=20)
        b += rect(10, 6, 380, 10, PAPER, rx=5, opacity=0.35)
        svg("ui", name, 400, 40, b)


def button_shape(w, h, c, shade, rx=None):
    rx = h / 2 if rx is None else rx
    return rect(0, 6, w, h - 6, shade, rx=rx) + rect(0, 0, w, h - 6, c, rx=rx) + \
        rect(12, 6, w - 24, (h - 6) * 0.28, PAPER, rx=rx / 2, opacity=0.22)


def buttons():
    for name, c, shade in [("button", CREAM, "#c9bfa8"), ("button_primary", GOLD, "#c9a22c"),
                           ("button_secondary", TEAL, "#1b7a70"), ("button_danger", CORAL, "#a83532"),
                           ("button_disabled", SLATE, "#343f52"), ("button_dark", DUSK, "#1c2330")]:
        svg("ui", name, 320, 96, button_shape(320, 96, c, shade, rx=26))
    # Panels: a window and a list entry.
    svg("ui", "panel", 400, 300, rect(0, 8, 400, 292, INK, rx=28, opacity=0.5) + rect(0, 0, 400, 292, NIGHT, rx=28) +
        rect(8, 8, 384, 276, DUSK, rx=22))
    svg("ui", "panel_light", 400, 300, rect(0, 8, 400, 292, INK, rx=28, opacity=0.3) +
        rect(0, 0, 400, 292, PAPER, rx=28) + rect(8, 8, 384, 276, CREAM, rx=22))
    svg("ui", "entry", 640, 120, rect(0, 4, 640, 116, INK, rx=18, opacity=0.35) + rect(0, 0, 640, 114, DUSK, rx=18) +
        rect(0, 0, 12, 114, GOLD, rx=6))
    svg("ui", "tab", 200, 72, rect(0, 0, 200, 72, DUSK, rx=18) + rect(0, 54, 200, 18, DUSK))
    svg("ui", "tab_on", 200, 72, rect(0, 0, 200, 72, GOLD, rx=18) + rect(0, 54, 200, 18, GOLD))
    # Round icon buttons.
    def round_button(name, c, symbol):
        svg("ui", name, 96, 96, circle(48, 52, 44, INK, opacity=0.35) + circle(48, 48, 44, c) + symbol)
    round_button("button_close", CORAL, path("M32,32 L64,64 M64,32 L32,64", stroke=PAPER, sw=9))
    round_button("button_back", DUSK, path("M56,28 L36,48 L56,68", stroke=PAPER, sw=9))
    round_button("button_info", AZURE, circle(48, 30, 6, PAPER) + rect(42, 42, 12, 30, PAPER, rx=5))
    round_button("button_settings", SLATE, star(48, 48, 28, 8, PAPER, inner=0.72) + circle(48, 48, 10, SLATE))
    round_button("button_history", TEAL, circle(48, 48, 24, "none", stroke=PAPER, sw=6) +
                 path("M48,34 L48,48 L58,56", stroke=PAPER, sw=6))
    round_button("button_map", LEAF, poly([(26, 32), (40, 26), (56, 32), (70, 26), (70, 64), (56, 70), (40, 64), (26, 70)], PAPER) +
                 path("M40,26 L40,64 M56,32 L56,70", stroke=LEAF, sw=3))
    # The PvP button: fists crossed; 2 pressed, 3 seeking an opponent (rings).
    sword = (poly([(-6, -46), (0, -54), (6, -46), (5, 22), (-5, 22)], PAPER) + rect(-16, 20, 32, 8, GOLD, rx=3) +
             rect(-5, 28, 10, 18, "#8d6e52", rx=3) + circle(0, 48, 5, GOLD))
    crossed = group(sword, "translate(64,62) rotate(-40)") + group(sword, "translate(64,62) rotate(40)")
    for name, c, extra in [("button_battle", RUBY, ""), ("button_battle2", "#8e1f1f", ""),
                           ("button_battle3", AMBER, circle(64, 64, 56, "none", stroke=PAPER, sw=4, opacity=0.7) +
                            circle(64, 64, 48, "none", stroke=PAPER, sw=3, opacity=0.45))]:
        b = circle(64, 70, 58, INK, opacity=0.35) + circle(64, 64, 58, c) + circle(64, 64, 50, INK, opacity=0.15)
        b += crossed + extra
        svg("ui", name, 128, 128, b)


# ---------------------------------------------------------------- battle

def day_marks():
    # The PvP marker on a challenger's trigger: crossed swords on a red burst.
    sword = (poly([(-5, -34), (0, -40), (5, -34), (4, 16), (-4, 16)], PAPER) + rect(-12, 14, 24, 6, GOLD, rx=2) +
             rect(-4, 20, 8, 12, "#8d6e52", rx=2))
    b = star(50, 50, 48, 12, RUBY, inner=0.78) + circle(50, 50, 36, CORAL)
    b += group(sword, "translate(50,50) rotate(-40)") + group(sword, "translate(50,50) rotate(40)")
    svg("ui", "pvp_marker", 100, 100, b)
    # The home's "upgraded" ribbon.
    b = poly([(0, 18), (24, 18), (14, 40), (24, 62), (0, 62)], "#c9a22c") + poly([(160, 18), (136, 18), (146, 40), (136, 62), (160, 62)], "#c9a22c")
    b += rect(14, 8, 132, 56, GOLD, rx=10) + rect(22, 14, 116, 44, PAPER, rx=6, opacity=0.2)
    for i in range(3):
        b += star(50 + i * 30, 36, 11, 5, PAPER)
    svg("ui", "upgraded", 160, 80, b)
    # The status popup's tick beside a chosen style: white, so the sprite's colour tints it.
    svg("ui", "check", 64, 64, circle(32, 32, 29, "none", stroke="#ffffff", sw=5) +
        path("M18,33 L28,43 L46,22", stroke="#ffffff", sw=8))


def cells():
    def tile(c, edge):
        return rect(0, 6, 130, 124, INK, rx=22, opacity=0.4) + rect(0, 0, 130, 124, edge, rx=22) + \
            rect(6, 6, 118, 112, c, rx=18)
    svg("cells", "none", 130, 130, tile("#4e5568", SLATE))
    svg("cells", "player", 130, 130, tile(AZURE, SKY) + circle(65, 62, 34, PAPER) + circle(65, 62, 22, AZURE) +
        circle(65, 62, 10, PAPER))
    svg("cells", "opponent", 130, 130, tile(RUBY, CORAL) + path("M38,35 L92,89 M92,35 L38,89", stroke=PAPER, sw=16))
    # Animated marks, 177 square: an attack slash and a mana swirl, eight frames each.
    frames = 8
    for f in range(frames):
        t = f / frames
        a = t * 2 * math.pi
        b = rect(24, 24, 129, 129, "#5b2b35", rx=24) + rect(30, 30, 117, 117, "#7a3340", rx=20)
        b += circle(88, 88, 40 + 6 * math.sin(a), CORAL, opacity=0.35)
        b += group(poly([(-8, -52), (8, -52), (4, 40), (-4, 40)], PAPER) + rect(-18, 36, 36, 8, GOLD, rx=3) +
                   rect(-5, 44, 10, 16, "#8d6e52", rx=2), f"translate(88,88) rotate({45 + 10 * math.sin(a):.1f})")
        for k in range(3):
            sa = a + k * 2.1
            b += star(88 + 56 * math.cos(sa), 88 + 56 * math.sin(sa), 8, 4, GOLD, inner=0.35)
        svg("cells", f"atkMark{f + 1}", 177, 177, b)
        if f == 0:  # the mark by its plain name, for a cell that shows no animation
            svg("cells", "atkMark", 177, 177, b)
        b = rect(24, 24, 129, 129, "#23406a", rx=24) + rect(30, 30, 117, 117, "#2c5a8f", rx=20)
        b += circle(88, 88, 36 + 5 * math.sin(a), SKY, opacity=0.45)
        for k in range(3):
            sa = a + k * 2 * math.pi / 3
            x1, y1 = 88 + 44 * math.cos(sa), 88 + 44 * math.sin(sa)
            x2, y2 = 88 + 44 * math.cos(sa + 1.6), 88 + 44 * math.sin(sa + 1.6)
            b += path(f"M{x1:.1f},{y1:.1f} A44,44 0 0 1 {x2:.1f},{y2:.1f}", stroke=PAPER, sw=7, opacity=0.85)
        b += circle(88, 88, 18, PAPER)
        b += circle(88, 88, 10, SKY)
        svg("cells", f"manaMark{f + 1}", 177, 177, b)
        if f == 0:
            svg("cells", "manaMark", 177, 177, b)
    # The hint marker (spun by the game) and the grid's cover.
    b = ""
    for i in range(4):
        a = i * math.pi / 2
        b += group(poly([(0, -70), (14, -50), (-14, -50)], GOLD), f"translate(75,75) rotate({math.degrees(a):.0f})")
    b += circle(75, 75, 62, "none", stroke=GOLD, sw=6, opacity=0.8)
    svg("cells", "battle_marker", 150, 150, b)
    svg("cells", "grid_cover", 420, 420, rect(0, 0, 420, 420, INK, rx=30, opacity=0.7))
    svg("cells", "grid_back", 440, 440, rect(0, 0, 440, 440, "#2a2535", rx=34) + rect(8, 8, 424, 424, "#3a3346", rx=28))


def patterns():
    for name in ["137", "135", "124", "245", "125", "134", "136", "128", "238"]:
        cells_on = {int(ch) for ch in name}
        b = rect(0, 0, 128, 128, INK, rx=20) + rect(4, 4, 120, 120, DUSK, rx=16)
        for i in range(9):
            x, y = 12 + (i % 3) * 36, 12 + (i // 3) * 36
            on = (i + 1) in cells_on
            b += rect(x, y, 32, 32, GOLD if on else SLATE, rx=7)
            if on:
                b += rect(x + 5, y + 5, 22, 8, PAPER, rx=4, opacity=0.35)
        svg("patterns", name, 128, 128, b)


# A symbol for each style, drawn about the origin within a radius of 40.
STYLE_SYMBOLS = {
    "sty_straight": lambda c: rect(-26, -18, 40, 36, PAPER, rx=12) + rect(10, -12, 22, 24, PAPER, rx=8) +
    path("M-14,-18 L-14,18 M-2,-18 L-2,18", stroke=c, sw=3),
    "sty_octopus": lambda c: circle(0, -12, 20, PAPER) + "".join(
        path(f"M{-15 + i * 10},4 Q{-22 + i * 14},{24 + (i % 2) * 8} {-12 + i * 10},34", stroke=PAPER, sw=6) for i in range(4)),
    "sty_minibus": lambda c: rect(-36, -18, 72, 34, PAPER, rx=10) + rect(-36, -18, 72, 12, LEAF, rx=6) +
    rect(-28, -2, 16, 10, c) + rect(-6, -2, 16, 10, c) + circle(-20, 18, 7, INK) + circle(20, 18, 7, INK),
    "sty_dimsum": lambda c: ellipse(0, 14, 36, 16, "#c89f74") + ellipse(0, 4, 34, 14, "#e0c090") +
    circle(-12, -6, 11, PAPER) + circle(12, -6, 11, PAPER) + circle(0, -14, 11, PAPER),
    "sty_typhoon": lambda c: path("M-20,-30 L20,30 M20,-30 L-20,30", stroke=PAPER, sw=10) + circle(0, 0, 10, c) +
    circle(0, 0, 34, "none", stroke=PAPER, sw=5),
    "sty_neon": lambda c: rect(-30, -30, 60, 60, "none", rx=10) + rect(-30, -30, 60, 60, PAPER, rx=10, opacity=0.25) +
    path("M-18,18 L-18,-18 L18,18 L18,-18", stroke=PAPER, sw=7),
    "sty_tram": lambda c: rect(-24, -30, 48, 56, "#2e7d5b", rx=8) + rect(-18, -24, 14, 14, PAPER) + rect(4, -24, 14, 14, PAPER) +
    rect(-24, 2, 48, 4, CREAM) + path("M0,-30 L0,-40", stroke=PAPER, sw=4),
    "sty_milktea": lambda c: poly([(-22, -24), (22, -24), (16, 30), (-16, 30)], PAPER) + rect(-20, -14, 40, 30, "#c08a5a") +
    path("M22,-10 C38,-10 38,14 18,14", stroke=PAPER, sw=6),
    "sty_harbour": lambda c: path("M-36,10 Q-24,-10 -12,10 T12,10 T36,10", stroke=PAPER, sw=8) +
    path("M-36,26 Q-24,6 -12,26 T12,26 T36,26", stroke=PAPER, sw=6, opacity=0.7) + rect(-6, -34, 12, 30, PAPER),
    "sty_mahjong": lambda c: rect(-22, -30, 44, 60, PAPER, rx=8) + rect(-16, -24, 32, 48, CREAM, rx=4) +
    circle(0, 0, 10, RUBY) + circle(0, -14, 5, JADE) + circle(0, 14, 5, JADE),
    "sty_lionrock": lambda c: poly([(-38, 30), (-20, -6), (0, -14), (14, -28), (34, -14), (38, 30)], PAPER) + circle(18, -18, 3, INK),
    "sty_egg": lambda c: poly([(-30, -6), (30, -6), (22, 24), (-22, 24)], "#e0b070") + ellipse(0, -6, 30, 10, GOLD) +
    ellipse(0, -8, 20, 6, "#ffe08a"),
    "sty_umbrella": lambda c: path("M-34,0 A34,34 0 0 1 34,0 Z", PAPER) + path("M0,0 L0,28 Q0,36 -8,32", stroke=PAPER, sw=5),
    "sty_mtr": lambda c: circle(0, 0, 32, "none", stroke=PAPER, sw=6) + path("M0,-32 L0,32 M-22,-18 L0,0 L22,-18 M-22,18 L0,0 L22,18", stroke=PAPER, sw=5),
    "sty_pineapple": lambda c: ellipse(0, 4, 34, 26, GOLD) + path("M-24,-4 L24,-4 M-26,10 L26,10 M-12,-18 L-12,26 M10,-18 L10,26", stroke="#c9a22c", sw=3),
    "sty_fishball": lambda c: path("M-36,30 L36,-30", stroke="#b08a62", sw=5) + circle(-16, 13, 12, AMBER) + circle(2, -2, 12, AMBER) +
    circle(20, -17, 12, AMBER),
    "sty_redvan": lambda c: rect(-36, -16, 72, 32, PAPER, rx=10) + rect(-36, -4, 72, 8, RUBY) + circle(-20, 18, 7, INK) +
    circle(20, 18, 7, INK) + path("M-48,-8 L-38,-8 M-50,4 L-40,4", stroke=PAPER, sw=4),
    "sty_peak": lambda c: poly([(-36, 30), (0, -20), (36, 30)], PAPER) + poly([(6, -36), (-8, -4), (4, -4), (-6, 22), (14, -12), (2, -12), (12, -36)], GOLD),
}


def banners(style_ids):
    """A skill's emblem (the style id's image): a seal with the style's symbol, and the band behind the banner."""
    hues = [CORAL, TEAL, PLUM, AMBER, AZURE, JADE, RUBY, "#c9a22c"]
    for sid in style_ids:
        rng = random.Random(sid)
        c = hues[sum(map(ord, sid)) % len(hues)]
        b = circle(120, 128, 112, INK, opacity=0.4)
        b += star(120, 120, 114, 16, c, inner=0.88, turn=0.1)
        b += circle(120, 120, 96, PAPER)
        b += circle(120, 120, 86, c)
        symbol = STYLE_SYMBOLS.get(sid)
        b += group(symbol(c), "translate(120,120) scale(1.7)") if symbol else \
            star(120, 120, 56, rng.choice([4, 5, 6, 8]), PAPER, inner=0.4, turn=rng.uniform(0, 1))
        svg("skills", sid, 240, 240, b)
    b = poly([(0, 20), (720, 0), (720, 200), (0, 220)], INK, opacity=0.9)
    b += poly([(0, 34), (720, 14), (720, 30), (0, 50)], GOLD)
    b += poly([(0, 190), (720, 170), (720, 186), (0, 206)], GOLD)
    rng = random.Random(3)
    for _ in range(8):
        b += rect(rng.uniform(0, 400), rng.uniform(70, 150), rng.uniform(200, 420), 4, PAPER, opacity=0.12)
    svg("skills", "skill_band", 720, 220, b)


def battle_effects():
    b = ""
    for i in range(10):
        a = i * math.pi / 5
        b += poly([(100, 100), (100 + 95 * math.cos(a - 0.15), 100 + 95 * math.sin(a - 0.15)),
                   (100 + 95 * math.cos(a + 0.15), 100 + 95 * math.sin(a + 0.15))], GOLD, opacity=0.9)
    b += star(100, 100, 70, 8, PAPER, inner=0.5)
    svg("effects", "battle_hit", 200, 200, b)
    b = star(120, 120, 118, 12, CORAL, inner=0.55) + star(120, 120, 84, 10, GOLD, inner=0.5) + \
        star(120, 120, 48, 8, PAPER, inner=0.45)
    svg("effects", "battle_explode", 240, 240, b)
    b = ""
    for i in range(3):
        b += path(f"M{30 + i * 10},{140 - i * 40} C{80 + i * 20},{120 - i * 40} {120 + i * 10},{80 - i * 30} {180},{60 - i * 10}",
                  stroke=PAPER, sw=10 - i * 2, opacity=0.8 - i * 0.2)
    svg("effects", "battle_miss", 200, 200, b)
    b = circle(100, 100, 90, SKY, opacity=0.3) + circle(100, 100, 60, SKY, opacity=0.5) + circle(100, 100, 30, PAPER)
    svg("effects", "mana", 200, 200, b)
    svg("effects", "flash", 64, 64, rect(0, 0, 64, 64, PAPER))
    # The round and start banners, and the end faces.
    b = poly([(0, 30), (720, 0), (720, 150), (0, 180)], INK, opacity=0.75) + poly([(0, 40), (720, 14), (720, 136), (0, 166)], RUBY)
    svg("effects", "banner_round", 720, 180, b)
    b = poly([(0, 30), (720, 0), (720, 150), (0, 180)], INK, opacity=0.75) + poly([(0, 40), (720, 14), (720, 136), (0, 166)], GOLD)
    svg("effects", "banner_start", 720, 180, b)
    b = circle(160, 160, 150, GOLD) + circle(160, 160, 128, AMBER) + star(160, 150, 90, 5, PAPER) + \
        poly([(70, 250), (110, 310), (130, 240)], CORAL) + poly([(250, 250), (210, 310), (190, 240)], CORAL)
    svg("effects", "battle_victory", 320, 320, b)
    b = circle(160, 160, 150, SLATE) + circle(160, 160, 128, DUSK) + \
        path("M100,120 L140,150 M140,120 L100,150 M180,120 L220,150 M220,120 L180,150", stroke=PAPER, sw=10) + \
        path("M110,230 Q160,190 210,230", stroke=PAPER, sw=10)
    svg("effects", "battle_defeat", 320, 320, b)


# ---------------------------------------------------------------- endings and titles

ENDING_SYMBOLS = {
    "ending_debt": lambda: circle(360, 470, 110, "#f4a6b8") + rect(300, 350, 120, 30, "#f4a6b8", rx=10) +
    path("M330,420 L380,480 L340,520 L390,580", stroke=INK, sw=10),
    "ending_burnout": lambda: rect(320, 400, 80, 180, PAPER, rx=10) + path("M360,400 C330,360 350,330 360,300 C380,340 390,370 360,400 Z", AMBER),
    "ending_fired": lambda: poly([(260, 420), (460, 420), (440, 580), (280, 580)], "#b08a62") + rect(250, 400, 220, 30, "#c89f74") +
    rect(300, 340, 40, 80, LEAF, rx=12) + rect(370, 360, 60, 60, PAPER, rx=6),
    "ending_ceo": lambda: poly([(280, 520), (300, 400), (340, 460), (360, 380), (380, 460), (420, 400), (440, 520)], GOLD) +
    rect(280, 520, 160, 30, GOLD, rx=6),
    "ending_grandmaster": lambda: circle(360, 470, 120, "none", stroke=PAPER, sw=14) +
    path("M360,350 A60,60 0 0 1 360,470 A60,60 0 0 0 360,590 A120,120 0 0 1 360,350 Z", PAPER),
    "ending_cafe": lambda: rect(290, 420, 140, 130, PAPER, rx=20) + path("M430,450 C480,450 480,520 430,520", stroke=PAPER, sw=14) +
    path("M320,400 C300,370 340,360 320,330 M370,400 C350,370 390,360 370,330", stroke=PAPER, sw=8),
    "ending_wanderer": lambda: rect(300, 390, 120, 170, "#8d6e52", rx=24) + rect(320, 430, 80, 60, "#b08a62", rx=10) +
    path("M320,390 C320,350 400,350 400,390", stroke="#5d4037", sw=10),
    "ending_rich": lambda: "".join(ellipse(360, 560 - i * 30, 80, 22, GOLD if i % 2 else AMBER) for i in range(6)),
    "ending_hero": lambda: star(360, 470, 120, 5, GOLD) + star(360, 470, 60, 5, PAPER),
    "ending_manager": lambda: poly([(340, 340), (380, 340), (370, 380), (400, 540), (360, 590), (320, 540), (350, 380)], RUBY),
    "ending_quiet": lambda: rect(260, 520, 200, 20, "#8d6e52", rx=6) + rect(270, 540, 14, 50, "#6d5440") +
    rect(436, 540, 14, 50, "#6d5440") + circle(360, 420, 70, AMBER),
}


def endings(names):
    rng = random.Random(5)
    themes = [(["#ffcf7a", "#ffb067", "#f08a5d"], GOLD), (["#b8e0f0", "#8ec9e6", "#5fa8d3"], AZURE),
              (["#d8c8f0", "#b9a0e0", "#8e6ac8"], PLUM), (["#c8e8c0", "#9fd39a", "#6dbb75"], JADE),
              (["#f4c0b8", "#e89a90", "#d0706a"], RUBY), (["#3b3f6b", "#2a2d55", "#1d2238"], SLATE)]
    for i, name in enumerate(names):
        bands, accent = themes[i % len(themes)]
        b = sky_bands(bands, 720, 1280)
        b += circle(360, 470, 200, PAPER, opacity=0.3)
        b += ENDING_SYMBOLS.get(name, lambda: star(360, 470, 90, 8, PAPER, inner=0.5))()
        b += skyline(rng, 1000, 300, 0, accent)
        b += rect(0, 1000, 720, 280, INK, opacity=0.8)
        b += person(360, 1000, 300, SKIN[i % 5], HAIR[i % 5], accent, back=True)
        for _ in range(14):
            b += star(rng.uniform(40, 680), rng.uniform(60, 300), rng.uniform(6, 14), 4, PAPER, inner=0.3, opacity=0.8)
        svg("endings", name, 600, 800, b, view=(0, 160, 720, 960))
    # The finale: the harbour at night, fireworks for a life lived.
    b = sky_bands(["#0f1220", "#151a2e", "#1d2340", "#262d4f"], 720, 1280)
    for (x, y, c) in [(180, 300, GOLD), (520, 220, CORAL), (400, 460, SKY), (120, 560, LEAF), (600, 520, PLUM)]:
        for k in range(16):
            a = k * math.pi / 8
            b += path(f"M{x + 20 * math.cos(a):.1f},{y + 20 * math.sin(a):.1f} L{x + 80 * math.cos(a):.1f},{y + 80 * math.sin(a):.1f}",
                      stroke=c, sw=5, opacity=0.9)
        b += circle(x, y, 10, PAPER)
    b += skyline(rng, 900, 420, 0, "#161a2b", lit=GOLD, windows=0.15)
    b += harbour(900, 720, 1280, "#1c2238", rng)
    svg("endings", "finale", 600, 800, b, view=(0, 160, 720, 960))
    svg("endings", "ending", 600, 800, b, view=(0, 160, 720, 960))  # before an ending's own picture is set


def titles():
    def ribbon(c, symbol):
        b = poly([(0, 20), (40, 20), (30, 50), (40, 80), (0, 80)], "#8d6e52")
        b += poly([(360, 20), (320, 20), (330, 50), (320, 80), (360, 80)], "#8d6e52")
        b += rect(24, 6, 312, 80, c, rx=12)
        b += rect(34, 14, 292, 64, PAPER, rx=8, opacity=0.18)
        return b + symbol
    sword = lambda x, rot: group(poly([(-4, -30), (4, -30), (2, 20), (-2, 20)], PAPER) + rect(-10, 18, 20, 5, GOLD),
                                 f"translate({x},46) rotate({rot})")
    svg("titles", "title_08", 360, 96, ribbon(RUBY, sword(60, -30) + sword(76, 30) + sword(284, -30) + sword(300, 30)))
    yin = lambda x: circle(x, 46, 22, PAPER) + path(f"M{x},24 A22,22 0 0 1 {x},68 A11,11 0 0 1 {x},46 A11,11 0 0 0 {x},24 Z", INK) + \
        circle(x, 35, 4, INK) + circle(x, 57, 4, PAPER)
    svg("titles", "title_09", 360, 96, ribbon(AZURE, yin(68) + yin(292)))
    # The completion stamp: a red seal with a tick.
    b = circle(64, 64, 60, RUBY) + circle(64, 64, 52, "none", stroke=PAPER, sw=4) + \
        path("M38,66 L56,84 L92,44", stroke=PAPER, sw=12)
    svg("titles", "complete", 128, 128, b)
    b = circle(64, 64, 60, SLATE) + circle(64, 64, 52, "none", stroke=PAPER, sw=4) + \
        rect(44, 60, 40, 32, PAPER, rx=6) + path("M52,60 L52,48 A12,12 0 0 1 76,48 L76,60", stroke=PAPER, sw=7)
    svg("titles", "locked", 128, 128, b)


def sponsor():
    """The sponsor splash and the game's own icon: a tamarind pod."""
    def pod(scale, colour=AMBER):
        return group(path("M-90,10 C-80,-40 -40,-30 -20,-10 C0,-40 40,-40 50,-10 C70,-40 110,-20 100,20 "
                          "C90,50 60,40 50,30 C30,55 0,50 -20,30 C-40,50 -85,50 -90,10 Z", "#8d5a2b") +
                     path("M-70,8 C-60,-20 -40,-10 -30,0 M0,-8 C10,-20 30,-20 40,-5 M60,-5 C70,-15 90,-5 88,15",
                          stroke=colour, sw=6) +
                     path("M100,20 C120,10 130,-20 120,-40", stroke="#5d4037", sw=8),
                     f"scale({scale})")
    b = rect(0, 0, 720, 1280, INK)
    b += circle(360, 560, 250, DUSK)
    b += circle(360, 560, 200, NIGHT)
    b += group(pod(2.0), "translate(360,560)")
    for i in range(3):
        b += rect(200 + i * 110, 900, 90, 10, [GOLD, TEAL, CORAL][i], rx=5)
    svg("splash", "sponsor", 720, 1280, b)
    b = rect(0, 0, 256, 256, GOLD, rx=56) + rect(10, 10, 236, 236, AMBER, rx=48, opacity=0.35)
    b += group(pod(1.0, GOLD), "translate(120,136)")
    svg("splash", "icon", 256, 256, b)
    b = rect(0, 0, 256, 256, NIGHT, rx=56) + circle(128, 128, 110, DUSK)
    b += skyline(random.Random(9), 200, 90, 0, SLATE, w=256, minw=18, maxw=40)
    b += rect(0, 196, 256, 60, NIGHT)
    b += circle(128, 128, 110, "none", stroke=GOLD, sw=8)
    b += group(pod(0.95, GOLD), "translate(118,150)")
    svg("splash", "menu_logo", 256, 256, b)
    # The menu's lower band: the harbour at night behind the buttons.
    rng = random.Random(11)
    b = rect(0, 0, 720, 460, "#232a36")
    b += skyline(rng, 300, 260, 0, "#2c3445", lit="#ffd54f", windows=0.06)
    b += skyline(rng, 320, 160, 0, "#303a4d", lit="#ffd54f", windows=0.1)
    b += harbour(320, 720, 460, "#1f2633", rng)
    svg("splash", "menu_skyline", 720, 460, b)
    b = circle(150, 150, 146, GOLD) + circle(150, 150, 128, INK)
    for i, c in enumerate([CORAL, GOLD, TEAL, SKY]):
        b += group(rect(-18, -70, 36, 70, c, rx=18), f"translate(150,150) rotate({i * 90 + 45})")
    b += circle(150, 150, 30, PAPER)
    svg("splash", "sponsor_logo", 300, 300, b)
    svg("splash", "loading", 128, 128, circle(64, 64, 50, "none", stroke=SLATE, sw=12) +
        path("M64,14 A50,50 0 0 1 114,64", stroke=GOLD, sw=12))


# The content's ids (content/images.txt names them when present).
NPC_IDS = [f"npc_110{t}{n}" for t in range(1, 5) for n in range(8)]
STYLE_IDS = ["sty_straight", "sty_octopus", "sty_minibus", "sty_dimsum", "sty_typhoon", "sty_neon", "sty_tram",
             "sty_milktea", "sty_harbour", "sty_mahjong", "sty_lionrock", "sty_egg", "sty_umbrella", "sty_mtr",
             "sty_pineapple", "sty_fishball", "sty_redvan", "sty_peak"]


def names_from(file):
    """Image names listed one a line (content/images.txt), blank lines and # comments skipped."""
    if not os.path.exists(file):
        return []
    with open(file, encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip() and not line.startswith("#")]


def main():
    opening()
    locations()
    map_hk()
    portraits()
    icons()
    bars()
    buttons()
    cells()
    day_marks()
    patterns()
    battle_effects()
    endings(["ending_debt", "ending_burnout", "ending_fired", "ending_ceo", "ending_grandmaster", "ending_cafe",
             "ending_wanderer", "ending_rich", "ending_hero", "ending_manager", "ending_quiet"])
    districts()
    for npc in names_from(os.path.join(ROOT, "..", "..", "content", "images.txt")) or NPC_IDS:
        if npc.startswith("npc_"):
            npc_portrait(npc[4:])
    titles()
    sponsor()
    banners(STYLE_IDS + ["s01"])
    print(f"{len(written)} images under {os.path.normpath(ROOT)}")


if __name__ == "__main__":
    sys.exit(main())
