"""Icons drawn on a unit grid (-1..1 both ways), scaled to any size. Every icon takes the
paint, an offset and a half-size, so that the same drawing gives the icon and its drop."""
import math

from core import circle, ellipse, fmt, path, poly, rect, star_points, stroke


def _p(s, dx, dy, *cmds):
    """Path data on the unit grid: letters pass, number pairs are scaled and moved."""
    out, nums = [], []
    for c in cmds:
        if isinstance(c, str):
            out.append(c)
        else:
            nums.append(c)
            if len(nums) == 2:
                out += [dx + nums[0] * s, dy + nums[1] * s]
                nums = []
    return fmt(*out)


def _arc(s, dx, dy, r, a0, a1, n=12):
    return [(dx + s * r * math.cos(math.radians(a0 + (a1 - a0) * i / n)), dy + s * r * math.sin(math.radians(a0 + (a1 - a0) * i / n)))
            for i in range(n + 1)]


def house(c, dx, dy, s):
    return [path(_p(s, dx, dy, "M", 0, -0.92, "L", 0.95, -0.02, "L", 0.72, 0.2, "L", 0.62, 0.1, "L", 0.62, 0.85, "L", 0.18, 0.85,
                    "L", 0.18, 0.35, "L", -0.18, 0.35, "L", -0.18, 0.85, "L", -0.62, 0.85, "L", -0.62, 0.1, "L", -0.72, 0.2, "L",
                    -0.95, -0.02, "Z"), fill=c)]


def cards(c, dx, dy, s):
    return [path(_p(s, dx, dy, "M", -0.78, -0.55, "L", -0.12, -0.78, "L", 0.18, 0.15, "L", -0.48, 0.38, "Z"), fill=c),
            rect(dx - s * 0.05, dy - s * 0.62, s * 0.82, s * 1.3, s * 0.12, fill=c,
                 line=stroke("#000000", s * 0.08, 0.25) if not isinstance(c, dict) else None)]


def bag(c, dx, dy, s):
    return [path(_p(s, dx, dy, "M", -0.78, -0.35, "L", 0.78, -0.35, "L", 0.9, 0.88, "L", -0.9, 0.88, "Z"), fill=c),
            path(_p(s, dx, dy, "M", -0.38, -0.25, "L", -0.38, -0.52, "C", -0.38, -1.02, 0.38, -1.02, 0.38, -0.52, "L", 0.38, -0.25),
                 line=stroke(c if isinstance(c, str) else c["color"], s * 0.16, 1 if isinstance(c, str) else c["alpha"]))]


def person(c, dx, dy, s, x=0.0, y=0.0, k=1.0):
    return [circle(dx + s * x, dy + s * (y - 0.45 * k), s * 0.3 * k, fill=c),
            path(_p(s, dx, dy, "M", x - 0.55 * k, y + 0.7 * k, "C", x - 0.55 * k, y - 0.1 * k, x + 0.55 * k, y - 0.1 * k,
                    x + 0.55 * k, y + 0.7 * k, "Z"), fill=c)]


def team(c, dx, dy, s):
    return person(c, dx, dy, s, -0.55, 0.12, 0.72) + person(c, dx, dy, s, 0.55, 0.12, 0.72) + person(c, dx, dy, s, 0, -0.05, 0.95)


def shirt(c, dx, dy, s):
    return [path(_p(s, dx, dy, "M", -0.32, -0.82, "C", -0.18, -0.62, 0.18, -0.62, 0.32, -0.82, "L", 0.95, -0.5, "L", 0.7, -0.05,
                    "L", 0.5, -0.15, "L", 0.5, 0.88, "L", -0.5, 0.88, "L", -0.5, -0.15, "L", -0.7, -0.05, "L", -0.95, -0.5, "Z"),
                 fill=c)]


def question(c, dx, dy, s):
    col = c if isinstance(c, str) else c["color"]
    a = 1 if isinstance(c, str) else c["alpha"]
    return [path(_p(s, dx, dy, "M", -0.42, -0.38, "C", -0.42, -0.95, 0.48, -0.95, 0.48, -0.4, "C", 0.48, -0.05, 0, 0.02, 0, 0.3),
                 line=stroke(col, s * 0.3, a)),
            circle(dx, dy + s * 0.72, s * 0.17, fill=c)]


def info(c, dx, dy, s):
    return [circle(dx, dy - s * 0.62, s * 0.18, fill=c), rect(dx - s * 0.15, dy - s * 0.3, s * 0.3, s * 1.1, s * 0.08, fill=c),
            rect(dx - s * 0.32, dy - s * 0.3, s * 0.3, s * 0.18, 0, fill=c), rect(dx - s * 0.32, dy + s * 0.65, s * 0.64, s * 0.18, 0, fill=c)]


def cross(c, dx, dy, s, w=0.3):
    col = c if isinstance(c, str) else c["color"]
    a = 1 if isinstance(c, str) else c["alpha"]
    return [path(_p(s, dx, dy, "M", -0.55, -0.55, "L", 0.55, 0.55, "M", 0.55, -0.55, "L", -0.55, 0.55), line=stroke(col, s * w, a))]


def check(c, dx, dy, s):
    col = c if isinstance(c, str) else c["color"]
    a = 1 if isinstance(c, str) else c["alpha"]
    return [path(_p(s, dx, dy, "M", -0.62, 0.02, "L", -0.18, 0.48, "L", 0.66, -0.45), line=stroke(col, s * 0.32, a))]


def mail(c, dx, dy, s):
    col = c if isinstance(c, str) else c["color"]
    return [rect(dx - s * 0.85, dy - s * 0.58, s * 1.7, s * 1.16, s * 0.12, fill=c),
            path(_p(s, dx, dy, "M", -0.78, -0.48, "L", 0, 0.12, "L", 0.78, -0.48), line=stroke("#1c56a8" if col != "#000000" else col,
                                                                                          s * 0.14, 0.9 if col != "#000000" else 0))]


def facebook_f(c, dx, dy, s):
    return [path(_p(s, dx, dy, "M", 0.08, 0.95, "L", 0.08, 0.08, "L", 0.38, 0.08, "L", 0.44, -0.26, "L", 0.08, -0.26, "L", 0.08,
                    -0.46, "C", 0.08, -0.6, 0.16, -0.66, 0.3, -0.66, "L", 0.46, -0.66, "L", 0.46, -0.96, "L", 0.22, -0.96, "C", -0.1,
                    -0.96, -0.28, -0.78, -0.28, -0.46, "L", -0.28, -0.26, "L", -0.5, -0.26, "L", -0.5, 0.08, "L", -0.28, 0.08, "L",
                    -0.28, 0.95, "Z"), fill=c)]


def bird(c, dx, dy, s):
    return [path(_p(s, dx, dy, "M", -0.9, 0.45, "C", -0.4, 0.52, -0.05, 0.38, 0.12, 0.1, "C", -0.25, 0.12, -0.42, -0.1, -0.42, -0.2,
                    "C", -0.32, -0.16, -0.26, -0.16, -0.2, -0.18, "C", -0.46, -0.3, -0.52, -0.55, -0.42, -0.72, "C", -0.2, -0.45,
                    0.1, -0.32, 0.35, -0.32, "C", 0.3, -0.66, 0.62, -0.86, 0.86, -0.62, "C", 0.95, -0.66, 1, -0.7, 1.02, -0.72, "C",
                    1, -0.62, 0.96, -0.56, 0.9, -0.52, "C", 0.96, -0.53, 1, -0.56, 1.02, -0.57, "C", 0.98, -0.5, 0.94, -0.46, 0.9,
                    -0.42, "C", 0.92, 0.05, 0.45, 0.75, -0.9, 0.45, "Z"), fill=c)]


def note(c, dx, dy, s):
    return [ellipse(dx - s * 0.45, dy + s * 0.55, s * 0.3, s * 0.22, fill=c), ellipse(dx + s * 0.48, dy + s * 0.38, s * 0.3, s * 0.22, fill=c),
            rect(dx - s * 0.2, dy - s * 0.75, s * 0.13, s * 1.32, 0, fill=c), rect(dx + s * 0.72, dy - s * 0.92, s * 0.13, s * 1.32, 0, fill=c),
            path(_p(s, dx, dy, "M", -0.2, -0.75, "L", 0.85, -0.92, "L", 0.85, -0.62, "L", -0.2, -0.45, "Z"), fill=c)]


def speaker(c, dx, dy, s, waves=2):
    col = c if isinstance(c, str) else c["color"]
    a = 1 if isinstance(c, str) else c["alpha"]
    out = [path(_p(s, dx, dy, "M", -0.85, -0.3, "L", -0.45, -0.3, "L", 0.05, -0.75, "L", 0.05, 0.75, "L", -0.45, 0.3, "L", -0.85,
                   0.3, "Z"), fill=c)]
    for i in range(waves):
        r = 0.45 + 0.32 * i
        pts = _arc(s, dx + s * 0.08, dy, r, -45, 45, 10)
        out.append(path(fmt("M", *[v for p in pts for v in p]).replace("M", "M", 1).replace(" ", " "), line=stroke(col, s * 0.13, a)))
    return out


def lock(c, dx, dy, s):
    col = c if isinstance(c, str) else c["color"]
    a = 1 if isinstance(c, str) else c["alpha"]
    return [path(_p(s, dx, dy, "M", -0.45, -0.05, "L", -0.45, -0.38, "C", -0.45, -0.95, 0.45, -0.95, 0.45, -0.38, "L", 0.45, -0.05),
                 line=stroke(col, s * 0.2, a)),
            rect(dx - s * 0.72, dy - s * 0.1, s * 1.44, s * 1.05, s * 0.16, fill=c)]


def clock(c, dx, dy, s):
    col = c if isinstance(c, str) else c["color"]
    a = 1 if isinstance(c, str) else c["alpha"]
    return [circle(dx, dy, s * 0.82, line=stroke(col, s * 0.18, a)),
            path(_p(s, dx, dy, "M", 0, -0.5, "L", 0, 0, "L", 0.38, 0.22), line=stroke(col, s * 0.16, a))]


def heart(c, dx, dy, s):
    return [path(_p(s, dx, dy, "M", 0, 0.85, "C", -0.35, 0.55, -0.95, 0.2, -0.95, -0.3, "C", -0.95, -0.78, -0.3, -0.98, 0, -0.5, "C",
                    0.3, -0.98, 0.95, -0.78, 0.95, -0.3, "C", 0.95, 0.2, 0.35, 0.55, 0, 0.85, "Z"), fill=c)]


def bolt(c, dx, dy, s):
    return [poly([(dx + s * x, dy + s * y) for x, y in ((0.2, -0.95), (-0.6, 0.12), (-0.08, 0.12), (-0.28, 0.95), (0.62, -0.22),
                                                         (0.08, -0.22), (0.35, -0.95))], fill=c)]


def fist(c, dx, dy, s):
    """Force: a flexed arm."""
    return [path(_p(s, dx, dy, "M", -0.92, 0.78, "L", -0.92, 0.15, "C", -0.7, -0.1, -0.45, -0.2, -0.25, -0.18, "L", -0.1, -0.62, "C",
                    -0.05, -0.82, 0.3, -0.95, 0.5, -0.8, "C", 0.72, -0.65, 0.62, -0.4, 0.42, -0.38, "L", 0.2, -0.38, "L", 0.15, -0.1,
                    "C", 0.55, -0.25, 0.95, 0.05, 0.88, 0.42, "C", 0.82, 0.8, 0.35, 0.9, -0.1, 0.78, "Z"), fill=c)]


def medic(c, dx, dy, s):
    return [path(_p(s, dx, dy, "M", -0.28, -0.85, "L", 0.28, -0.85, "L", 0.28, -0.28, "L", 0.85, -0.28, "L", 0.85, 0.28, "L", 0.28, 0.28,
                    "L", 0.28, 0.85, "L", -0.28, 0.85, "L", -0.28, 0.28, "L", -0.85, 0.28, "L", -0.85, -0.28, "L", -0.28, -0.28, "Z"),
                 fill=c)]


def plus(c, dx, dy, s):
    return medic(c, dx, dy, s * 0.9)


def recruit(c, dx, dy, s):
    return person(c, dx, dy, s, -0.18, 0.1, 0.9) + medic(c, dx + s * 0.62, dy - s * 0.55, s * 0.38)


def dumbbell(c, dx, dy, s):
    return [rect(dx - s * 0.6, dy - s * 0.1, s * 1.2, s * 0.2, 0, fill=c),
            rect(dx - s * 0.95, dy - s * 0.5, s * 0.28, s * 1.0, s * 0.08, fill=c), rect(dx + s * 0.67, dy - s * 0.5, s * 0.28, s * 1.0, s * 0.08, fill=c),
            rect(dx - s * 0.62, dy - s * 0.35, s * 0.2, s * 0.7, s * 0.06, fill=c), rect(dx + s * 0.42, dy - s * 0.35, s * 0.2, s * 0.7, s * 0.06, fill=c)]


def gear(c, dx, dy, s):
    pts = []
    for i in range(32):
        a = math.radians(i * 360 / 32)
        r = 0.95 if (i % 4) in (0, 1) else 0.72
        pts.append((dx + s * r * math.cos(a + math.radians(5)), dy + s * r * math.sin(a + math.radians(5))))
    return [poly(pts, fill=c), circle(dx, dy, s * 0.3, fill="#1c56a8" if isinstance(c, str) and c != "#000000" else c)]


def podium(c, dx, dy, s):
    return [rect(dx - s * 0.3, dy - s * 0.2, s * 0.6, s * 1.0, 0, fill=c), rect(dx - s * 0.92, dy + s * 0.15, s * 0.58, s * 0.65, 0, fill=c),
            rect(dx + s * 0.34, dy + s * 0.35, s * 0.58, s * 0.45, 0, fill=c),
            poly(star_points(dx, dy - s * 0.6, s * 0.3, s * 0.13), fill=c)]


def refresh(c, dx, dy, s):
    col = c if isinstance(c, str) else c["color"]
    a = 1 if isinstance(c, str) else c["alpha"]
    pts = _arc(s, dx, dy, 0.62, -60, 200, 16)
    return [path(fmt("M", *[v for p in pts for v in p]), line=stroke(col, s * 0.2, a)),
            poly([(dx + s * 0.2, dy - s * 0.95), (dx + s * 0.62, dy - s * 0.52), (dx + s * 0.05, dy - s * 0.35)], fill=c)]


def globe(c, dx, dy, s):
    col = c if isinstance(c, str) else c["color"]
    a = 1 if isinstance(c, str) else c["alpha"]
    ln = stroke(col, s * 0.12, a)
    return [circle(dx, dy, s * 0.85, line=ln), ellipse(dx, dy, s * 0.38, s * 0.85, line=ln),
            path(_p(s, dx, dy, "M", -0.85, 0, "L", 0.85, 0, "M", -0.72, -0.45, "L", 0.72, -0.45, "M", -0.72, 0.45, "L", 0.72, 0.45), line=ln)]


def chat(c, dx, dy, s):
    return [path(_p(s, dx, dy, "M", -0.75, -0.7, "L", 0.75, -0.7, "C", 0.92, -0.7, 0.95, -0.6, 0.95, -0.45, "L", 0.95, 0.25, "C", 0.95,
                    0.4, 0.9, 0.5, 0.75, 0.5, "L", -0.15, 0.5, "L", -0.55, 0.9, "L", -0.5, 0.5, "L", -0.75, 0.5, "C", -0.9, 0.5, -0.95,
                    0.4, -0.95, 0.25, "L", -0.95, -0.45, "C", -0.95, -0.6, -0.9, -0.7, -0.75, -0.7, "Z"), fill=c)]


def drag_arrow(c, dx, dy, s, reverse=False):
    """An aiming drag: a piece, and the arrow it will follow (reversed: the arrow points away)."""
    col = c if isinstance(c, str) else c["color"]
    a = 1 if isinstance(c, str) else c["alpha"]
    out = [circle(dx - s * 0.45, dy + s * 0.45, s * 0.3, fill=c)]
    if reverse:
        out += [path(_p(s, dx, dy, "M", -0.2, 0.2, "L", 0.45, -0.45), line=stroke(col, s * 0.16, a)),
                poly([(dx + s * 0.82, dy - s * 0.82), (dx + s * 0.25, dy - s * 0.65), (dx + s * 0.65, dy - s * 0.25)], fill=c)]
    else:
        out += [path(_p(s, dx, dy, "M", -0.2, 0.2, "L", 0.45, -0.45), line=stroke(col, s * 0.16, a)),
                poly([(dx - s * 0.05, dy + s * 0.05), (dx + s * 0.05, dy - s * 0.42), (dx + s * 0.42, dy - s * 0.05)], fill=c),
                circle(dx + s * 0.62, dy - s * 0.62, s * 0.2, line=stroke(col, s * 0.12, a))]
    return out


def ball(c, dx, dy, s):
    col = c if isinstance(c, str) else c["color"]
    a = 1 if isinstance(c, str) else c["alpha"]
    pent = [(dx + s * 0.32 * math.cos(math.radians(-90 + 72 * i)), dy + s * 0.32 * math.sin(math.radians(-90 + 72 * i))) for i in range(5)]
    out = [circle(dx, dy, s * 0.9, line=stroke(col, s * 0.14, a)), poly(pent, fill=c)]
    for i in range(5):
        ang = math.radians(-90 + 72 * i)
        out.append(path(fmt("M", dx + s * 0.32 * math.cos(ang), dy + s * 0.32 * math.sin(ang), "L", dx + s * 0.85 * math.cos(ang),
                            dy + s * 0.85 * math.sin(ang)), line=stroke(col, s * 0.1, a)))
    return out


def star(c, dx, dy, s):
    return [poly(star_points(dx, dy, s * 0.95, s * 0.45), fill=c)]


ICONS = {"house": house, "cards": cards, "bag": bag, "team": team, "shirt": shirt, "question": question, "info": info,
         "cross": cross, "check": check, "mail": mail, "facebook": facebook_f, "bird": bird, "note": note, "speaker": speaker,
         "lock": lock, "clock": clock, "heart": heart, "bolt": bolt, "fist": fist, "medic": medic, "plus": plus,
         "recruit": recruit, "dumbbell": dumbbell, "gear": gear, "podium": podium, "refresh": refresh, "globe": globe,
         "chat": chat, "ball": ball, "star": star, "person": person}


def icon(name, colour, dx, dy, s, drop=True, **kw):
    """The icon in `colour`, with a soft drop under it."""
    fn = ICONS[name]
    out = []
    if drop:
        out += fn({"color": "#000000", "alpha": 0.3}, dx, dy + max(1.5, s * 0.08), s, **kw)
    out += fn(colour, dx, dy, s, **kw)
    return out
