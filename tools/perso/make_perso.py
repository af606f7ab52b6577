#!/usr/bin/env python3
"""Generates the character figure and the 3D heads of the art library.

    tools/perso/make_perso.py            writes assets/art/perso.json and assets/art/perso_heads.json
    tools/perso/make_perso.py --check    exits 1 when the checked-in files differ from the output

perso.json holds the figure PersoGrafMain (its parts, 45 skins, 45 shirts, three flat head types
with 15 faces each, the shirt triangles t1 and t2 and the labelled segments). perso_heads.json
holds the point models head_points_A/B/C (47 vertex markers and their texture markers per face)
and the textures perso_head_texture_A/B/C (one picture per face), all from one table of the 45
characters, so that a character's flat head, 3D head, skin and face agree.

Standard library only; the output is the same on every machine."""
import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUTLINE = "#0a1729"
STOP = {"1": ["stop"]}


def r2(v):
    v = round(v, 2)
    return 0 if v == 0 else (int(v) if v == int(v) else v)


def pts(points):
    return [r2(c) for p in points for c in p]


def mix(a, b, t):
    ca = [int(a[i:i + 2], 16) for i in (1, 3, 5)]
    cb = [int(b[i:i + 2], 16) for i in (1, 3, 5)]
    return "#%02x%02x%02x" % tuple(round(x + (y - x) * t) for x, y in zip(ca, cb))


def darken(c, t):
    return mix(c, "#000000", t)


def lighten(c, t):
    return mix(c, "#ffffff", t)


def fill(c, alpha=None):
    return c if alpha is None else {"color": c, "alpha": alpha}


def line(c=OUTLINE, w=1.6, alpha=None):
    s = {"color": c, "width": w}
    if alpha is not None:
        s["alpha"] = alpha
    return s


def circle(x, y, r, **kw):
    return dict({"type": "circle", "x": r2(x), "y": r2(y), "r": r2(r)}, **kw)


def ellipse(x, y, rx, ry, **kw):
    return dict({"type": "ellipse", "x": r2(x), "y": r2(y), "rx": r2(rx), "ry": r2(ry)}, **kw)


def poly(points, **kw):
    return dict({"type": "polygon", "points": pts(points)}, **kw)


def rect(x, y, w, h, **kw):
    return dict({"type": "rect", "x": r2(x), "y": r2(y), "w": r2(w), "h": r2(h)}, **kw)


def radial(cx, cy, r, *stops):
    return {"radial": [r2(cx), r2(cy), r2(r)], "stops": [list(s) for s in stops]}


def capsule(x1, y1, x2, y2, r, steps=8):
    """A rounded bar from (x1, y1) to (x2, y2), as a polygon."""
    a = math.atan2(y2 - y1, x2 - x1)
    out = []
    for i in range(steps + 1):
        t = a - math.pi / 2 + math.pi * i / steps
        out.append((x2 + r * math.cos(t), y2 + r * math.sin(t)))
    for i in range(steps + 1):
        t = a + math.pi / 2 + math.pi * i / steps
        out.append((x1 + r * math.cos(t), y1 + r * math.sin(t)))
    return out


def arc_points(cx, cy, rx, ry, a0, a1, n=12):
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


def clip_polygon(points, clip):
    """Sutherland-Hodgman: the part of a polygon inside a convex clockwise (y down) polygon."""
    def inside(p, a, b):
        return (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]) >= 0

    def cut(p, q, a, b):
        x1, y1, x2, y2 = p[0], p[1], q[0], q[1]
        x3, y3, x4, y4 = a[0], a[1], b[0], b[1]
        d = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4)
        if d == 0:
            return q
        t = ((x1 - x3) * (y3 - y4) - (y1 - y3) * (x3 - x4)) / d
        return (x1 + t * (x2 - x1), y1 + t * (y2 - y1))

    out = list(points)
    for i in range(len(clip)):
        a, b = clip[i], clip[(i + 1) % len(clip)]
        src, out = out, []
        for j in range(len(src)):
            p, q = src[j], src[(j + 1) % len(src)]
            if inside(q, a, b):
                if not inside(p, a, b):
                    out.append(cut(p, q, a, b))
                out.append(q)
            elif inside(p, a, b):
                out.append(cut(p, q, a, b))
        if not out:
            return []
    return out


def layer(name, spans, **kw):
    return dict({"name": name, "spans": spans}, **kw)


def frames_of(shapes_by_frame):
    """One span per frame, each with its shapes."""
    return [{"from": f, "to": f, "shapes": s} for f, s in enumerate(shapes_by_frame, 1)]


# ---------------------------------------------------------------- the 45 characters
# Piece code P<type>_<n>: skin frame (type index) * 15 + n, face and texture frame n.
SKINS = ["#fde3cf", "#f7d0ac", "#ecb98e", "#dda06f", "#c98655", "#b06f45", "#94583a", "#7a452b", "#5e3422",
         "#f3c9a6"]
HAIRS = {"black": "#1e1a18", "dark": "#3a2415", "brown": "#6a3d20", "auburn": "#8c3a1d", "ginger": "#c9651f",
         "blond": "#e3bb57", "platinum": "#efe3b8", "grey": "#a3a3a8", "blue": "#2f6fd0", "pink": "#e2609e",
         "green": "#2fa866"}
EYES = ["#4a2c17", "#2f6fa8", "#3f7d3a", "#6b4a2a", "#2a2a2a", "#5a8fb0"]
STYLES = ["short", "buzz", "spiky", "sidepart", "afro", "mohawk", "long", "bald", "bun", "headband", "curly",
          "quiff", "short", "spiky", "long"]
HAIR_ORDER = ["black", "brown", "blond", "dark", "ginger", "black", "auburn", "grey", "dark", "blond", "brown",
              "platinum", "black", "blue", "auburn"]
BAND = ["#e5483c", "#3a8ef0", "#ffc21a"]


def character(t, n):
    """The look of piece P<t>_<n> (t 0..2, n 1..15)."""
    i = t * 15 + (n - 1)
    style = STYLES[(n - 1 + 5 * t) % 15]
    hair = HAIR_ORDER[(n - 1 + 4 * t) % 15]
    if t == 2 and n in (4, 11):
        hair = ["pink", "green"][n % 2]
    return {
        "skin": SKINS[(i * 7 + 2) % 10],
        "hair": HAIRS[hair],
        "style": style,
        "eyes": EYES[(i * 5 + t) % 6],
        "beard": ((n * 7 + t * 3) % 9 == 0) or (t == 1 and n % 5 == 2) or (t == 2 and n % 6 == 1),
        "moustache": (n * 5 + t) % 11 == 3,
        "band": BAND[(n + t) % 3],
        "brow": 1.0 + 0.25 * ((n + t) % 3),
    }


CHARS = [[character(t, n) for n in range(1, 16)] for t in range(3)]
SKIN_FRAMES = [CHARS[t][n]["skin"] for t in range(3) for n in range(15)]

# ---------------------------------------------------------------- the 45 shirts
# Frame k is the shirt of that frame (SA 1-6, SB 7-30, SC 31-45): body colour, second colour,
# pattern, shorts and socks.
SHIRT_COLOURS = [
    ("#e5483c", "#ffffff", "plain"), ("#2f80e0", "#ffffff", "plain"), ("#35b94b", "#ffffff", "plain"),
    ("#ffc21a", "#1b375d", "plain"), ("#f4f4f4", "#1b375d", "plain"), ("#1b2a44", "#ffc21a", "plain"),
    ("#e5483c", "#ffffff", "stripes"), ("#2f80e0", "#ffffff", "stripes"), ("#1e1a18", "#ffffff", "stripes"),
    ("#35b94b", "#ffffff", "hoops"), ("#8e1f17", "#2f80e0", "stripes"), ("#ffc21a", "#1e1a18", "stripes"),
    ("#2f80e0", "#e5483c", "halves"), ("#f4f4f4", "#e5483c", "sash"), ("#9657d8", "#ffffff", "hoops"),
    ("#ff8a1f", "#1e1a18", "halves"), ("#22b39a", "#ffffff", "sash"), ("#1b375d", "#8cc6ff", "hoops"),
    ("#e5483c", "#ffc21a", "chevron"), ("#f4f4f4", "#2f80e0", "chevron"), ("#35b94b", "#ffc21a", "halves"),
    ("#1e1a18", "#e5483c", "hoops"), ("#8cc6ff", "#1b375d", "stripes"), ("#e2609e", "#1e1a18", "plain"),
    ("#f4f4f4", "#35b94b", "hoops"), ("#2f80e0", "#ffc21a", "sash"), ("#99231a", "#ffffff", "chevron"),
    ("#ffc21a", "#2f80e0", "centre"), ("#1e1a18", "#ffc21a", "centre"), ("#f4f4f4", "#1e1a18", "halves"),
    ("#e5483c", "#1e1a18", "quarters"), ("#2f80e0", "#1e1a18", "quarters"), ("#35b94b", "#1e1a18", "stripes"),
    ("#9657d8", "#ffc21a", "stripes"), ("#22b39a", "#1b375d", "chevron"), ("#ff8a1f", "#ffffff", "hoops"),
    ("#1b375d", "#e5483c", "centre"), ("#ffc21a", "#e5483c", "quarters"), ("#f4f4f4", "#9657d8", "sash"),
    ("#8e1f17", "#ffc21a", "hoops"), ("#2fa866", "#ffffff", "centre"), ("#1e1a18", "#8cc6ff", "chevron"),
    ("#e2609e", "#ffffff", "stripes"), ("#c9a227", "#1e1a18", "sash"), ("#3a2415", "#ffc21a", "quarters"),
]


def shirt(k):
    body, second, pattern = SHIRT_COLOURS[k - 1]
    light = mix(body, "#ffffff", 0) in ("#f4f4f4", "#ffc21a", "#8cc6ff", "#c9a227")
    shorts = second if pattern == "plain" else (darken(body, 0.35) if not light else "#1b375d")
    if body == "#f4f4f4" and pattern == "plain":
        shorts = "#1b375d"
    socks = body if pattern != "plain" else second
    return {"body": body, "second": second, "pattern": pattern, "shorts": shorts, "socks": socks}


SHIRTS = [shirt(k) for k in range(1, 46)]

# ---------------------------------------------------------------- figure geometry
# Registration point of every part: the figure's centre, so that a part turns with the body.
# The figure faces down (+y) at rotation 0. Torso half-size (TW, TH); anchors at its corners.
TW, TH = 16.5, 11.0
TORSO = [(x * TW, y * TH) for x, y in
         [(math.cos(math.radians(a)) * (1 if abs(math.cos(math.radians(a))) < 0.2 else 1.0),
           math.sin(math.radians(a))) for a in range(0, 360, 15)]]


def torso_outline():
    out = []
    for a in range(0, 360, 10):
        c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
        # A rounded box: shoulders square, chest and back rounded.
        k = 1 / max(abs(c) ** 3 + abs(s) ** 3, 1e-6) ** (1 / 3)
        out.append((TW * c * k * 0.98, TH * s * k))
    return out


def skin_parts():
    """The four bare-skin parts: two arms, the hands, the knees (frame = skin)."""
    arm_l, arm_r, hands, legs = [], [], [], []
    for k in range(45):
        s = SKIN_FRAMES[k]
        d = darken(s, 0.28)
        arm_l.append([poly(capsule(-19.5, 0, -21, 9.5, 3.6), fill=s, stroke=line(d, 1.2))])
        arm_r.append([poly(capsule(19.5, 0, 21, 9.5, 3.6), fill=s, stroke=line(d, 1.2))])
        hands.append([circle(-21.2, 11.5, 4.1, fill=s, stroke=line(OUTLINE, 1.4)),
                      circle(21.2, 11.5, 4.1, fill=s, stroke=line(OUTLINE, 1.4)),
                      ellipse(-22.2, 10.2, 1.6, 1.1, fill=fill("#ffffff", 0.45)),
                      ellipse(20.2, 10.2, 1.6, 1.1, fill=fill("#ffffff", 0.45))])
        legs.append([poly(capsule(-7.5, 6, -8.2, 14.5, 3.5), fill=s, stroke=line(d, 1.1)),
                     poly(capsule(7.5, 6, 8.2, 14.5, 3.5), fill=s, stroke=line(d, 1.1))])
    return arm_l, arm_r, hands, legs


def shirt_parts():
    sleeves, torso, shorts, socks, boots = [], [], [], [], []
    outline = torso_outline()
    for k in range(45):
        sh = SHIRTS[k]
        b, s = sh["body"], sh["second"]
        sleeves.append([poly(capsule(-17, -1, -19.5, 2.5, 5.2), fill=b, stroke=line(OUTLINE, 1.5)),
                        poly(capsule(17, -1, 19.5, 2.5, 5.2), fill=b, stroke=line(OUTLINE, 1.5)),
                        poly(capsule(-18.5, 4.5, -20, 5.2, 2.6), fill=s),
                        poly(capsule(18.5, 4.5, 20, 5.2, 2.6), fill=s)])
        torso.append([poly([(x + 1.2, y + 2.2) for x, y in outline], fill=fill("#000000", 0.18)),
                      poly(outline, fill=b, stroke=line(OUTLINE, 1.8))])
        shorts.append([ellipse(0, 7, 14.5, 8.5, fill=sh["shorts"], stroke=line(OUTLINE, 1.5)),
                       poly([(-0.8, 8), (0.8, 8), (0.6, 15), (-0.6, 15)], fill=fill("#000000", 0.2))])
        socks.append([poly(capsule(-8.1, 14.5, -8.4, 17.5, 3.4), fill=sh["socks"], stroke=line(OUTLINE, 1.1)),
                      poly(capsule(8.1, 14.5, 8.4, 17.5, 3.4), fill=sh["socks"], stroke=line(OUTLINE, 1.1))])
        boot = "#1e1a18" if sh["socks"] != "#1e1a18" else "#f4f4f4"
        boots.append([ellipse(-8.6, 20.5, 4.3, 5.2, fill=boot, stroke=line(OUTLINE, 1.3)),
                      ellipse(8.6, 20.5, 4.3, 5.2, fill=boot, stroke=line(OUTLINE, 1.3)),
                      ellipse(-9.4, 19.2, 1.6, 2.2, fill=fill("#ffffff", 0.35)),
                      ellipse(7.8, 19.2, 1.6, 2.2, fill=fill("#ffffff", 0.35))])
    return sleeves, torso, shorts, socks, boots


def pattern_shapes(sh):
    """The shirt's pattern in torso coordinates (over the whole torso box)."""
    s, p = sh["second"], sh["pattern"]
    x0, y0, x1, y1 = -TW - 2, -TH - 2, TW + 2, TH + 2
    out = []
    if p == "stripes":
        for x in (-12, -4, 4, 12):
            out.append([(x - 2.2, y0), (x + 2.2, y0), (x + 2.2, y1), (x - 2.2, y1)])
    elif p == "hoops":
        for y in (-7, 0, 7):
            out.append([(x0, y - 2.2), (x1, y - 2.2), (x1, y + 2.2), (x0, y + 2.2)])
    elif p == "halves":
        out.append([(0, y0), (x1, y0), (x1, y1), (0, y1)])
    elif p == "sash":
        out.append([(-TW - 2, -TH - 2), (-TW + 6, -TH - 2), (TW + 2, TH - 4), (TW + 2, TH + 2), (TW - 6, TH + 2),
                    (-TW - 2, -TH + 4)])
    elif p == "chevron":
        out.append([(x0, -6), (0, 3), (x1, -6), (x1, 0), (0, 9), (x0, 0)])
    elif p == "centre":
        out.append([(-3.5, y0), (3.5, y0), (3.5, y1), (-3.5, y1)])
    elif p == "quarters":
        out.append([(x0, y0), (0, y0), (0, 0), (x0, 0)])
        out.append([(0, 0), (x1, 0), (x1, y1), (0, y1)])
    return [(poly_pts, s) for poly_pts in out]


# The two shirt triangles: corners (0, 0), (100, 0), (0, 100) of their art are fitted onto the
# anchors (a1, a2, b1) and (a3, a4, b3).
A1, A2, A3, A4 = (-TW, -TH), (TW, -TH), (TW, TH), (-TW, TH)
B1, B3 = (-TW, TH), (TW, -TH)


def triangle_art(p1, p2, p3):
    """Shirt pictures of one triangle (frames 1-45): the torso pattern in the triangle's own
    coordinates, clipped to its corners."""
    ux, uy = (p2[0] - p1[0]) / 100, (p2[1] - p1[1]) / 100
    vx, vy = (p3[0] - p1[0]) / 100, (p3[1] - p1[1]) / 100
    det = ux * vy - uy * vx

    def local(p):
        dx, dy = p[0] - p1[0], p[1] - p1[1]
        return ((dx * vy - dy * vx) / det, (ux * dy - uy * dx) / det)

    tri = [(0, 0), (100, 0), (0, 100)]
    frames = []
    for k in range(45):
        sh = SHIRTS[k]
        shapes = []
        for points, colour in pattern_shapes(sh):
            part = clip_polygon([local(p) for p in points], tri)
            if len(part) >= 3:
                shapes.append(poly(part, fill=colour))
        # A faint sheen over the whole triangle, the same on both triangles and every shirt, so
        # that the cloth reads a touch lighter than the sleeves.
        shapes.append(poly(tri, fill=fill("#ffffff", 0.07)))
        frames.append(shapes)
    return frames


def flat_face(t, n):
    """The flat head of piece P<t>_<n>, seen from above and in front as the 3D head shows it at
    rest: hair over the top, the face below, the ears on the sides."""
    c = CHARS[t][n - 1]
    rx, ry = HEAD_2D[t]
    skin, hair, style = c["skin"], c["hair"], c["style"]
    shapes = [ellipse(0, 0, rx, ry, fill=skin)]
    ear = darken(skin, 0.12)
    shapes += [ellipse(-rx + 0.3, 2.5, 2.2, 3.2, fill=ear), ellipse(rx - 0.3, 2.5, 2.2, 3.2, fill=ear)]
    # The hairline: the hair covers the top of the head down to this curve.
    top = {"bald": None, "buzz": -1.5, "mohawk": None, "headband": 0.5, "long": 2.5, "afro": 1.5,
           "curly": 1.5}.get(style, 0.8)
    if style == "bald":
        shapes.append(ellipse(-3, -5, 5, 3.5, fill=fill("#ffffff", 0.3)))
    elif style == "mohawk":
        shapes.append(poly(capsule(0, -ry + 1, 0, 1, 3.4), fill=hair))
        shapes.append(ellipse(0, -5, rx - 2, ry - 5, fill=fill(darken(skin, 0.15), 0.35)))
    else:
        extra = {"afro": 2.8, "curly": 1.6, "bun": 0.6, "long": 1.0}.get(style, 0.2)
        cap = arc_points(0, 0, rx + extra, ry + extra, 180, 360, 20)
        cap += [(rx + extra * 0.5, top + 1.5)] + arc_points(0, top, rx * 0.62, 3.2, 0, 180, 8)[::-1][1:-1] + \
            [(-rx - extra * 0.5, top + 1.5)]
        shapes.append(poly(cap, fill=hair, stroke=line(darken(hair, 0.35), 0.9)))
        if style == "long":
            shapes.append(poly(capsule(-rx + 1, top, -rx + 1.5, ry - 1, 2.4), fill=hair))
            shapes.append(poly(capsule(rx - 1, top, rx - 1.5, ry - 1, 2.4), fill=hair))
        if style == "spiky":
            for a in range(200, 350, 25):
                x, y = (rx + 1) * math.cos(math.radians(a)), (ry + 1) * math.sin(math.radians(a))
                shapes.append(poly([(x * 0.8, y * 0.8), (x * 1.2, y * 1.2), (x * 0.95 + 2, y * 0.95)], fill=hair))
        if style == "bun":
            shapes.append(circle(0, -ry + 1.5, 3.6, fill=hair, stroke=line(darken(hair, 0.35), 0.9)))
        if style == "headband":
            shapes.append(poly(arc_points(0, 0, rx + 0.4, ry + 0.4, 195, 345, 14) +
                               arc_points(0, 0, rx - 1.6, ry - 1.6, 345, 195, 14), fill=c["band"]))
        if style == "quiff":
            shapes.append(ellipse(0, top - 1.5, 5.5, 2.8, fill=lighten(hair, 0.15)))
        shapes.append(ellipse(-3.5, -ry * 0.55, 4, 2.2, fill=fill("#ffffff", 0.22)))
    # The face: brows, eyes, nose, mouth, beard.
    ey = top + 4.2 if top is not None else 4.0
    ey = min(ey, ry - 5.5)
    brow = darken(hair, 0.2) if style != "bald" else darken(skin, 0.45)
    for sx in (-1, 1):
        shapes.append(poly(capsule(sx * 5.6, ey - 2.6, sx * 2.4, ey - 2.9 - 0.2 * c["brow"], 0.55 * c["brow"]),
                           fill=brow))
        shapes.append(ellipse(sx * 3.9, ey, 2.0, 1.5, fill="#ffffff"))
        shapes.append(circle(sx * 3.9, ey + 0.2, 1.15, fill=c["eyes"]))
        shapes.append(circle(sx * 3.7, ey - 0.1, 0.4, fill="#ffffff"))
    my = min(ey + 5.2, ry - 2.2)
    shapes.append(ellipse(0, ey + 2.6, 1.3, 0.9, fill=darken(skin, 0.2)))
    if c["beard"]:
        shapes.append(poly(arc_points(0, my - 2.5, rx - 1.2, ry - my + 2.3, 0, 180, 12) +
                           [(-rx + 1.5, my - 3.5), (rx - 1.5, my - 3.5)][::-1], fill=fill(hair, 0.9)))
    if c["moustache"]:
        shapes.append(poly(capsule(-2.6, my - 1.3, 2.6, my - 1.3, 0.8), fill=hair))
    shapes.append(poly(arc_points(0, my - 1.0, 2.4, 1.3, 20, 160, 8), stroke=line(darken(skin, 0.5), 0.8)))
    shapes.append(ellipse(0, 0, rx, ry, stroke=line(OUTLINE, 1.5)))
    return shapes


HEAD_2D = [(12.0, 12.0), (12.8, 11.3), (11.4, 12.6)]


def figure_file():
    syms = {}
    arm_l, arm_r, hands, knees = skin_parts()
    sleeves, torso, shorts, socks, boots = shirt_parts()
    for name, frames in (("PersoGrafMain_ArmLeft", arm_l), ("PersoGrafMain_ArmRight", arm_r),
                         ("PersoGrafMain_Hands", hands), ("PersoGrafMain_Knees", knees),
                         ("PersoGrafMain_Sleeves", sleeves), ("PersoGrafMain_Torso", torso),
                         ("PersoGrafMain_Shorts", shorts), ("PersoGrafMain_Socks", socks),
                         ("PersoGrafMain_Boots", boots)):
        syms[name] = {"frames": 45, "scripts": STOP, "layers": [layer("art", frames_of(frames))]}
    outline = torso_outline()
    syms["PersoGrafMain_Anchor"] = {"layers": [layer("dot", [{"shapes": [circle(0, 0, 0.5, fill=fill("#ff00ff", 0))]}])]}
    syms["PersoGrafMain_Body1"] = {"layers": [layer("shape", [{"shapes": [poly(outline, fill="#ffffff")]}])] + [
        layer(n, [{"name": n, "symbol": "PersoGrafMain_Anchor", "x": r2(p[0]), "y": r2(p[1])}])
        for n, p in (("a1", A1), ("a2", A2), ("a3", A3), ("a4", A4))]}
    syms["PersoGrafMain_Body2"] = {"layers": [layer("shape", [{"shapes": [
        poly([(x * 0.98, min(y, TH * 0.15)) for x, y in outline], fill="#ffffff")]}])] + [
        layer(n, [{"name": n, "symbol": "PersoGrafMain_Anchor", "x": r2(p[0]), "y": r2(p[1])}])
        for n, p in (("b1", B1), ("b3", B3))]}
    syms["PersoGrafMain_Tshirt"] = {"frames": 45, "scripts": STOP, "layers": [layer("art", frames_of(
        [[rect(-TW - 3, -TH - 3, 2 * TW + 6, 2 * TH + 6, fill=SHIRTS[k]["body"])] for k in range(45)]))]}
    for name, corners in (("t1", (A1, A2, B1)), ("t2", (A3, A4, B3))):
        syms[name + "_graf"] = {"frames": 45, "scripts": STOP,
                                "layers": [layer("art", frames_of(triangle_art(*corners)))]}
        # The class (TriangleFace) registers the frame 1 stop itself.
        syms[name] = {"layers": [layer("graf", [{"name": "mcGraf", "symbol": name + "_graf"}])]}
    syms["triangles"] = {"base": "sprite", "layers": [
        layer("tshirt", [{"name": "mcTshirt", "symbol": "PersoGrafMain_Tshirt"}]),
        layer("t1", [{"name": "mcT1", "symbol": "t1"}]), layer("t2", [{"name": "mcT2", "symbol": "t2"}])]}
    # Shade and light over the torso, above the pattern: the shirt reads as cloth.
    syms["PersoGrafMain_TorsoLight"] = {"layers": [layer("art", [{"shapes": [
        poly(outline, fill=radial(-5, -5, 22, [0, "#ffffff", 0.28], [0.55, "#ffffff", 0], [1, "#000000", 0.25])),
        poly(outline, stroke=line(OUTLINE, 1.8)),
        poly(arc_points(0, -TH - 1.5, 7.5, 4.5, 0, 180, 10), fill=fill("#000000", 0.25))]}])]}
    for t, letter in enumerate("ABC"):
        syms["PersoGrafMain_Face" + letter] = {"frames": 15, "scripts": STOP, "layers": [
            layer("art", frames_of([flat_face(t, n) for n in range(1, 16)]))]}
    syms["PersoGrafMain_Head"] = {"frames": 3, "labels": {"A": 1, "B": 2, "C": 3}, "scripts": STOP, "layers": [
        layer("shadow", [{"from": t + 1, "to": t + 1, "shapes": [
            ellipse(1.2, 2.2, HEAD_2D[t][0], HEAD_2D[t][1], fill=fill("#000000", 0.25))]} for t in range(3)]),
        layer("face", [{"from": t + 1, "to": t + 1, "name": "mcFace", "symbol": "PersoGrafMain_Face" + "ABC"[t]}
                       for t in range(3)])]}
    parts = [("leg2", "mcLeg2", "PersoGrafMain_Knees"), ("leg3", "mcLeg3", "PersoGrafMain_Socks"),
             ("leg4", "mcLeg4", "PersoGrafMain_Boots"), ("leg1", "mcLeg1", "PersoGrafMain_Shorts"),
             ("arm2", "mcArm2", "PersoGrafMain_ArmLeft"), ("arm3", "mcArm3", "PersoGrafMain_ArmRight"),
             ("arm4", "mcArm4", "PersoGrafMain_Hands"), ("arm1", "mcArm1", "PersoGrafMain_Sleeves"),
             ("body3", "mcBody3", "PersoGrafMain_Torso")]
    layers = [layer("shadow", [{"shapes": [ellipse(2, 4, 22, 19, fill=fill("#000000", 0.22))]}])]
    layers += [layer(l, [{"name": n, "symbol": s}]) for l, n, s in parts]
    # The body shapes mask the shirt layers (the figure sets the same masks again at init).
    layers += [layer("body1", [{"name": "mcBody1", "symbol": "PersoGrafMain_Body1"}], mask=True),
               layer("tri1", [{"name": "mcTriangles1", "symbol": "triangles"}], maskedBy="body1"),
               layer("body2", [{"name": "mcBody2", "symbol": "PersoGrafMain_Body2"}], mask=True),
               layer("tri2", [{"name": "mcTriangles2", "symbol": "triangles"}], maskedBy="body2"),
               layer("light", [{"name": "mcLight", "symbol": "PersoGrafMain_TorsoLight"}]),
               layer("head", [{"name": "mcHead", "symbol": "PersoGrafMain_Head", "y": -4}])]
    syms["PersoGrafMain_Perso"] = {"layers": layers}
    syms["PersoGrafMain_Star"] = {"layers": [layer("art", [{"shapes": [
        poly([(math.cos(math.radians(a)) * (3.2 if i % 2 == 0 else 1.4),
               math.sin(math.radians(a)) * (3.2 if i % 2 == 0 else 1.4)) for i, a in enumerate(range(-90, 270, 36))],
             fill="#ffe37d", stroke=line("#b87800", 0.8))]}])]}
    syms["PersoGrafMain_Stars"] = {"layers": [layer("s%d" % i, [{"symbol": "PersoGrafMain_Star",
                                                                  "x": r2(13 * math.cos(math.radians(a))),
                                                                  "y": r2(7 * math.sin(math.radians(a)))}])
                                              for i, a in enumerate((0, 120, 240))]}
    syms["PersoGrafMain"] = {"frames": 173, "labels": dict(SEGMENTS), "scripts": STOP, "layers": [
        layer("perso", [dict({"name": "mcPerso", "symbol": "PersoGrafMain_Perso"}, **FIGURE_MOTION)]),
        layer("stars", [{"from": 151, "to": 170, "symbol": "PersoGrafMain_Stars", "y": -16, "scale": 0.4,
                         "alpha": 0, "tween": True,
                         "keys": [{"frame": 155, "scale": 1, "alpha": 1, "rotation": 90, "tween": True},
                                  {"frame": 166, "rotation": 170, "alpha": 1, "tween": True},
                                  {"frame": 170, "rotation": 180, "alpha": 0, "scale": 0.6}]}])]}
    return {"version": 1, "symbols": syms}


# Segments: show 2-33, fall_up 34-57, fall_down 58-81, win 82-126, lose 127-150, ko 151-173.
# The end scripts on 33, 57, 81, 126, 150 and 173 stop each one on its last frame; "ko" has
# no end script of its own, so it ends by running into frame 1, the rest pose.
SEGMENTS = [("show", 2), ("fall_up", 34), ("fall_down", 58), ("win", 82), ("lose", 127), ("ko", 151)]


def motion():
    keys = []

    def k(frame, tween=True, **v):
        d = {"frame": frame}
        d.update({a: r2(b) for a, b in v.items()})
        if tween:
            d["tween"] = True
        keys.append(d)

    rest = dict(x=0, y=0, scale=1, rotation=0, alpha=1)
    # show: drops in from above the pedestal, squashes and settles.
    k(2, scale=0.2, y=-26, alpha=0, rotation=0)
    k(12, scale=1.08, y=0, alpha=1)
    k(17, scaleX=1.18, scaleY=0.86, y=1)
    k(23, scaleX=0.94, scaleY=1.06, y=0)
    k(28, scale=1, y=0)
    k(33, tween=False, **rest)
    # fall_up and fall_down: a twist and a fall away from the pitch.
    for start, dy in ((34, -1), (58, 1)):
        k(start, **rest)
        k(start + 5, scale=1.12, y=-4 * dy, rotation=-12)
        k(start + 14, scale=0.7, y=18 * dy, rotation=140, alpha=0.8)
        k(start + 23, tween=False, scale=0.25, y=34 * dy, rotation=300, alpha=0)
    # win: three hops with a little spin on the last.
    k(82, **rest)
    for i, f in enumerate((82, 95, 108)):
        k(f + 5, scale=1.18, y=-5)
        k(f + 11, scaleX=1.12, scaleY=0.9, y=0, rotation=360 if i == 2 else 0)
        k(f + 13, scale=1, y=0, rotation=0)
    k(126, tween=False, **rest)
    # lose: slumps, shakes the head, stays small.
    k(127, **rest)
    k(133, scaleX=1.06, scaleY=0.88, y=2)
    k(138, rotation=-6)
    k(142, rotation=6)
    k(146, rotation=-3, scaleX=1.06, scaleY=0.88)
    k(150, tween=False, scaleX=1.04, scaleY=0.9, y=2, rotation=0)
    # ko: knocked flat, dizzy wobble, back on its feet at 173 in the rest pose.
    k(151, **rest)
    k(154, scaleX=1.3, scaleY=0.7, rotation=-18)
    k(159, scaleX=0.85, scaleY=1.12, rotation=14)
    k(164, scale=1, rotation=-10)
    k(168, rotation=6)
    k(173, tween=False, **rest)
    return {"keys": keys}


FIGURE_MOTION = motion()

# ---------------------------------------------------------------- 3D heads
TRIANGLES = [
    (1, 2, 13), (2, 3, 13), (13, 3, 14), (3, 4, 14), (4, 5, 14), (1, 20, 12), (1, 13, 20), (13, 21, 20),
    (13, 14, 21), (21, 14, 15), (14, 5, 15), (15, 5, 6), (12, 19, 11), (12, 20, 19), (20, 24, 19), (20, 21, 24),
    (21, 25, 24), (21, 22, 25), (21, 15, 22), (22, 15, 16), (15, 6, 16), (6, 7, 16), (24, 25, 23), (25, 22, 23),
    (11, 19, 10), (10, 19, 18), (19, 24, 18), (24, 23, 18), (18, 23, 17), (23, 22, 17), (22, 16, 17), (17, 16, 8),
    (16, 7, 8), (10, 18, 9), (18, 17, 9), (9, 17, 8), (29, 12, 11), (11, 28, 29), (7, 26, 27), (7, 6, 26),
    (30, 8, 7), (30, 7, 27), (31, 11, 10), (28, 11, 31), (40, 29, 28), (40, 28, 31), (12, 29, 40), (41, 12, 40),
    (1, 12, 41), (1, 41, 32), (2, 1, 32), (2, 32, 33), (2, 33, 3), (3, 33, 34), (3, 34, 4), (4, 34, 35),
    (35, 5, 4), (5, 35, 36), (5, 36, 6), (6, 36, 37), (26, 6, 37), (26, 37, 27), (27, 37, 30), (31, 39, 40),
    (39, 45, 40), (40, 45, 41), (45, 42, 41), (42, 32, 41), (42, 33, 32), (42, 43, 33), (33, 43, 34), (43, 35, 34),
    (43, 36, 35), (43, 44, 36), (44, 37, 36), (44, 38, 37), (38, 30, 37), (45, 39, 46), (42, 45, 46), (43, 42, 46),
    (44, 43, 46), (38, 44, 46), (39, 47, 46), (47, 38, 46), (31, 47, 39), (47, 30, 38)]
RING = list(range(1, 13))          # the silhouette seen from the front; 9 is the bottom
FRONT = list(range(1, 26))         # front group: triangles 1-36
DISC = 48                          # texture disc radius: a quarter turn from the front (or back) pole
TEX_W, TEX_H = 4 * DISC, 2 * DISC
HEAD_R = [(29.0, 29.0, 28.0), (31.0, 27.5, 28.5), (27.5, 31.0, 27.5)]  # radii by type (x, y, z)


def ring_angle(v):
    return math.radians(90 + (v - 9) * 30)


def tutte(vertices, fixed, iterations=4000):
    """Positions of a disc mesh: the fixed vertices stay, every other one moves to the mean
    of its neighbours."""
    nb = {v: set() for v in vertices}
    for t in TRIANGLES:
        for i in range(3):
            a, b = t[i], t[(i + 1) % 3]
            if a in nb and b in nb:
                nb[a].add(b)
                nb[b].add(a)
    pos = {v: fixed.get(v, (0.0, 0.0)) for v in vertices}
    for _ in range(iterations):
        for v in vertices:
            if v in fixed or not nb[v]:
                continue
            pos[v] = (sum(pos[u][0] for u in nb[v]) / len(nb[v]), sum(pos[u][1] for u in nb[v]) / len(nb[v]))
    return pos


def head_mesh():
    """Vertex directions on the unit sphere (x right, y down, z away from the viewer) and the
    texture position of each vertex in the front and back discs."""
    front_fixed = {v: (math.cos(ring_angle(v)), math.sin(ring_angle(v))) for v in RING}
    front = tutte(FRONT, front_fixed)
    back_vertices = [v for v in RING if v != 9] + list(range(26, 48))
    back_fixed = {v: front_fixed[v] for v in RING if v != 9}
    # The neck opening, behind the chin: 30, 47, 31 stand round the lower back.
    for v, a in ((30, 70), (47, 90), (31, 110)):
        back_fixed[v] = (0.62 * math.cos(math.radians(a)), 0.62 * math.sin(math.radians(a)))
    back = tutte(back_vertices, back_fixed)
    dirs, uv_front, uv_back = {}, {}, {}

    def spread(p):
        # Tutte's means crowd the centre; an ease out spreads the rings more evenly.
        r = math.hypot(*p)
        return 0 if r == 0 else min(1.0, r ** 0.8), math.atan2(p[1], p[0])

    for v in range(1, 48):
        if v in front:
            r, a = spread(front[v])
            th = r * math.pi / 2
            dirs[v] = (math.sin(th) * math.cos(a), math.sin(th) * math.sin(a), -math.cos(th))
            uv_front[v] = (DISC + r * DISC * math.cos(a), DISC + r * DISC * math.sin(a))
        if v in back:
            r, a = spread(back[v])
            th = r * math.pi / 2
            if v not in dirs:
                dirs[v] = (math.sin(th) * math.cos(a), math.sin(th) * math.sin(a), math.cos(th))
            uv_back[v] = (3 * DISC + r * DISC * math.cos(a), DISC + r * DISC * math.sin(a))
    return dirs, uv_front, uv_back


def marker(symbol, number, x, y, sx=1):
    d = {"symbol": symbol, "x": r2(x), "y": r2(y), "rotation": number}
    if sx != 1:
        d["scaleX"] = r2(sx)
    return d


def point_model(t, dirs, uv_front, uv_back):
    rx, ry, rz = HEAD_R[t]
    spans = []
    for v in range(1, 48):
        dx, dy, dz = dirs[v]
        # The jaw of type B is squarer, the crown of type C higher.
        x, y, z = rx * dx, ry * dy, rz * dz
        if t == 1 and dy > 0.3:
            x *= 1.06
        if t == 2 and dy < -0.5:
            y *= 1.04
        kind = "point_front" if v <= 25 else "point_back"
        spans.append(marker(kind, v - 1, x, y + TEX_H / 2, 1 - z / 60))
    for v in range(1, 26):
        u, w = uv_front[v]
        spans.append(marker("uv_front", v - 1, u - TEX_W / 2, w))
    for v in sorted(uv_back):
        u, w = uv_back[v]
        spans.append(marker("uv_back", v - 1, u - TEX_W, w))
    return {"frames": 15, "scripts": STOP, "layers": [layer("m%d" % i, [s]) for i, s in enumerate(spans)]}


def disc_point(cx, dx, dy, dz, back=False):
    """Texture position of a direction in the front (or back) disc."""
    th = math.acos(max(-1, min(1, dz if back else -dz)))
    a = math.atan2(dy, dx)
    r = th / (math.pi / 2) * DISC
    return (cx + r * math.cos(a), DISC + r * math.sin(a))


def texture_frame(t, n):
    """The picture of one face: the front disc (centred on the face) on the left half, the back
    disc (the back of the head, seen through from the front) on the right half."""
    c = CHARS[t][n - 1]
    skin, hair, style = c["skin"], c["hair"], c["style"]
    F, B = DISC, 3 * DISC
    bald = style in ("bald", "mohawk")
    base = skin if bald else hair
    shapes = [rect(0, 0, TEX_W, TEX_H, fill=base)]
    # Front: the face.
    if not bald:
        hl = {"buzz": 0.56, "long": 0.70, "afro": 0.64, "curly": 0.64, "headband": 0.62}.get(style, 0.60)
        # Skin below the hairline: a disc region whose top edge dips at the temples.
        face = [(F + DISC * 1.05 * math.cos(math.radians(a)), DISC + DISC * 1.05 * math.sin(math.radians(a)))
                for a in range(-15, 196, 5)]
        face += [(F - DISC * 0.86, DISC - 6)] + \
                [(F + DISC * 0.62 * math.cos(math.radians(a)), DISC - DISC * hl * 0.62 * math.sin(math.radians(a)))
                 for a in range(180, -1, -10)] + [(F + DISC * 0.86, DISC - 6)]
        shapes.append(poly(face, fill=skin))
        if style == "long":
            for sx in (-1, 1):
                shapes.append(poly(capsule(F + sx * 40, DISC - 8, F + sx * 42, DISC + 40, 8), fill=hair))
        if style == "headband":
            shapes.append(poly(arc_points(F, DISC + 8, DISC * 0.98, DISC * 0.9, 190, 350, 16) +
                               arc_points(F, DISC + 8, DISC * 0.98, DISC * 0.75, 350, 190, 16), fill=c["band"]))
        if style == "quiff":
            shapes.append(ellipse(F, DISC - 26, 16, 7, fill=lighten(hair, 0.15)))
        if style == "spiky":
            for i in range(7):
                x = F - 27 + 9 * i
                shapes.append(poly([(x - 5, DISC - 22), (x + 5, DISC - 22), (x + 1, DISC - 34)], fill=hair))
    else:
        shapes.append(ellipse(F - 12, DISC - 22, 14, 8, fill=fill("#ffffff", 0.22)))
        if style == "mohawk":
            shapes.append(poly(capsule(F, 0, F, DISC - 24, 9), fill=hair))
            shapes.append(poly(capsule(B, 0, B, TEX_H, 9), fill=hair))
    ear = darken(skin, 0.1)
    for sx in (-1, 1):
        shapes.append(ellipse(F + sx * (DISC - 4), DISC + 4, 5, 9, fill=ear, stroke=line(darken(skin, 0.3), 1)))
    ey = DISC + 6
    brow = darken(hair, 0.2) if not bald else darken(skin, 0.45)
    for sx in (-1, 1):
        ex = F + sx * 12
        shapes.append(poly(capsule(ex - sx * 6, ey - 9, ex + sx * 5, ey - 10.5, 1.3 * c["brow"]), fill=brow))
        shapes.append(ellipse(ex, ey, 6, 4.6, fill="#ffffff", stroke=line(darken(skin, 0.5), 0.8)))
        shapes.append(circle(ex + sx * 0.5, ey + 0.4, 3.2, fill=c["eyes"]))
        shapes.append(circle(ex + sx * 0.5, ey + 0.4, 1.5, fill="#111111"))
        shapes.append(circle(ex - 1, ey - 1, 1, fill="#ffffff"))
        shapes.append(ellipse(ex + sx * 2, ey + 9, 4, 2.2, fill=fill("#ff6b6b", 0.18)))
    shapes.append(poly([(F - 3, ey + 6), (F + 3, ey + 6), (F + 4, ey + 12), (F - 4, ey + 12)],
                       fill=darken(skin, 0.12)))
    shapes.append(ellipse(F, ey + 12, 4.5, 2.2, fill=darken(skin, 0.2)))
    my = ey + 21
    if c["beard"]:
        shapes.append(poly(arc_points(F, my - 6, DISC * 0.74, DISC * 0.62, -5, 185, 16) +
                           [(F - DISC * 0.72, my - 8), (F - 10, my - 4), (F + 10, my - 4), (F + DISC * 0.72, my - 8)][::-1],
                           fill=hair))
    if c["moustache"]:
        shapes.append(poly(capsule(F - 7, my - 3, F + 7, my - 3, 2), fill=hair))
    shapes.append(poly(arc_points(F, my - 3, 7, 3.5, 15, 165, 10), stroke=line("#6b2a2a", 1.6)))
    # Back: the back of the head, the nape under the hair.
    if not bald:
        low = {"buzz": 0.45, "long": 1.1, "afro": 0.8, "curly": 0.75, "bun": 0.6}.get(style, 0.55)
        shapes.append(poly([(B + DISC * 1.05 * math.cos(math.radians(a)), DISC + DISC * 1.05 * math.sin(math.radians(a)))
                            for a in range(0, 181, 10)] +
                           [(B + DISC * 0.7 * math.cos(math.radians(a)), DISC + DISC * low * math.sin(math.radians(a)))
                            for a in range(180, -1, -15)], fill=skin))
        shapes.append(poly(arc_points(B, DISC, DISC * 0.55, DISC * low * 0.95, 10, 170, 10), fill=fill(hair, 0.9)))
        if style == "bun":
            shapes.append(circle(B, DISC - 10, 12, fill=darken(hair, 0.1), stroke=line(darken(hair, 0.4), 1.2)))
        if style == "headband":
            shapes.append(poly(arc_points(B, DISC + 8, DISC * 0.98, DISC * 0.9, 190, 350, 16) +
                               arc_points(B, DISC + 8, DISC * 0.98, DISC * 0.75, 350, 190, 16), fill=c["band"]))
            shapes.append(rect(0, 6, 14, 6, fill=c["band"]))
        for i in range(9):
            a = math.radians(200 + i * 17)
            x, y = B + 30 * math.cos(a), DISC - 4 + 26 * math.sin(a)
            shapes.append(poly(arc_points(x, y, 8, 4, 200, 340, 5), stroke=line(darken(hair, 0.25), 1.1)))
        shapes.append(ellipse(F, 10, 22, 6, fill=fill(lighten(hair, 0.3), 0.35)))
    for sx in (-1, 1):
        shapes.append(ellipse(B + sx * (DISC - 4), DISC + 4, 4, 8, fill=ear))
    return shapes


def as_polygon(shape):
    """A filled circle, ellipse or rectangle as a polygon (other shapes as they are)."""
    kind = shape["type"]
    if kind in ("circle", "ellipse"):
        rx = shape.get("r", shape.get("rx"))
        ry = shape.get("r", shape.get("ry"))
        points = arc_points(shape["x"], shape["y"], rx, ry, 0, 360, 24)[:-1]
    elif kind == "rect":
        x, y, w, h = shape["x"], shape["y"], shape["w"], shape["h"]
        points = [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]
    else:
        return shape
    out = {k: v for k, v in shape.items() if k not in ("type", "x", "y", "r", "rx", "ry", "w", "h")}
    out.update({"type": "polygon", "points": pts(points)})
    return out


def inside_texture(shapes):
    """Every shape of a texture cut to the texture's rectangle: the head's bitmap is exactly the
    clip's bounds, so nothing may stick out (it would shift the texture and leave a transparent
    seam where the texture wraps)."""
    box = [(0, 0), (TEX_W, 0), (TEX_W, TEX_H), (0, TEX_H)]
    out = []
    for shape in shapes:
        shape = as_polygon(shape)
        if "fill" not in shape:
            out.append(shape)
            continue
        p = shape["points"]
        points = [(p[i], p[i + 1]) for i in range(0, len(p), 2)]
        if all(0 <= x <= TEX_W and 0 <= y <= TEX_H for x, y in points):
            out.append(shape)
            continue
        part = clip_polygon(points, box)
        if len(part) >= 3:
            shape = dict(shape, points=pts(part))
            shape.pop("stroke", None)
            out.append(shape)
    return out


def heads_file():
    dirs, uv_front, uv_back = head_mesh()
    syms = {}
    for name in ("point_front", "point_back", "uv_front", "uv_back"):
        syms[name] = {"layers": [layer("dot", [{"shapes": [circle(0, 0, 1.5, fill="#ff2bd6")]}])]}
    for t, letter in enumerate("ABC"):
        syms["head_points_" + letter] = point_model(t, dirs, uv_front, uv_back)
        syms["perso_head_texture_" + letter] = {
            "frames": 15, "scripts": STOP,
            "layers": [layer("art", frames_of([inside_texture(texture_frame(t, n)) for n in range(1, 16)]))]}
    return {"version": 1, "symbols": syms}


def dump(data):
    return json.dumps(data, separators=(",", ":"), sort_keys=False) + "\n"


def main(argv):
    outputs = {os.path.join(ROOT, "assets", "art", "perso.json"): dump(figure_file()),
               os.path.join(ROOT, "assets", "art", "perso_heads.json"): dump(heads_file())}
    if "--check" in argv:
        stale = [p for p, text in outputs.items()
                 if not os.path.exists(p) or open(p, encoding="utf-8").read() != text]
        for p in stale:
            print("make_perso: %s differs from the generator's output" % os.path.relpath(p, ROOT))
        return 1 if stale else 0
    for p, text in outputs.items():
        with open(p, "w", encoding="utf-8") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
