"""foot2.json: the match art. The pitch and its goals at every sudden-death width, the ball,
the pieces' marks, the aiming arrow, the launch gauge, the HUD panels and buttons, the
pedestals and the particle clips. Field units: origin at the centre spot, the pitch
432 x 740 (half width 216, half length 370), goals 180 wide growing by 51 per step."""
import math

from core import (STOP, ArtFile, circle, crect, darken, ellipse, fmt, lighten, lin, mix, path, poly, rad, rect,
                  star_points, stroke, vgrad)
import icons
import style as S

FILE = ArtFile("foot2.json")

W, H = 216, 370                 # half width and half length of the pitch
GOAL_WIDTHS = [180, 231, 282, 333, 384, 436, 436]   # frame n + 1 after the n-th widening
GOAL_DEPTH = 34
EXTENT_X, EXTENT_Y = 340, 520   # what a tall or wide screen can show of the ground
TIMER_X = -140                  # the match clock on the score panel's halfway row


def rng(seed):
    """A small deterministic generator, so that the speckles of the grass never move."""
    state = [seed & 0xFFFFFFFF]

    def nxt():
        state[0] = (1103515245 * state[0] + 12345) & 0x7FFFFFFF
        return state[0] / 0x7FFFFFFF
    return nxt


def build():
    pitch()
    goals()
    ball()
    pieces()
    arrows()
    launch()
    boosters()
    hud()
    chat()
    pedestals()
    particles()


# ---------------------------------------------------------------- pitch


def pitch():
    bands = 10
    grass = []
    bh = 2 * H / bands
    grass.append(rect(-EXTENT_X, -EXTENT_Y, 2 * EXTENT_X, 2 * EXTENT_Y, fill=S.GRASS_A))
    for i in range(-4, bands + 4):
        y = -H + i * bh
        if y >= EXTENT_Y or y + bh <= -EXTENT_Y:
            continue
        grass.append(rect(-EXTENT_X, max(y, -EXTENT_Y), 2 * EXTENT_X, min(bh, EXTENT_Y - y),
                          fill=S.GRASS_B if i % 2 else S.GRASS_A))
    # Mowing texture: faint light and dark flecks.
    r = rng(7)
    for _ in range(260):
        x, y = -EXTENT_X + r() * 2 * EXTENT_X, -EXTENT_Y + r() * 2 * EXTENT_Y
        light = r() > 0.5
        grass.append(ellipse(x, y, 2 + r() * 5, 0.8 + r() * 1.4,
                             fill={"color": "#ffffff" if light else "#000000", "alpha": 0.05 if light else 0.06}))
    f2 = FILE.sym("graf_foot2_fla:field_2", scripts=STOP)
    f2.add(grass)

    # Shade towards the sides and ends: the stadium's light falls on the centre.
    f5 = FILE.sym("graf_foot2_fla:field_5", scripts=STOP)
    f5.add([rect(-EXTENT_X, -EXTENT_Y, EXTENT_X - W + 10, 2 * EXTENT_Y,
                 fill=lin(-EXTENT_X, 0, -W + 10, 0, (0, "#000000", 0.38), (1, "#000000", 0))),
            rect(W - 10, -EXTENT_Y, EXTENT_X - W + 10, 2 * EXTENT_Y,
                 fill=lin(W - 10, 0, EXTENT_X, 0, (0, "#000000", 0), (1, "#000000", 0.38))),
            rect(-EXTENT_X, -EXTENT_Y, 2 * EXTENT_X, 120, fill=lin(0, -EXTENT_Y, 0, -EXTENT_Y + 120, (0, "#000000", 0.25),
                                                                     (1, "#000000", 0))),
            rect(-EXTENT_X, EXTENT_Y - 120, 2 * EXTENT_X, 120, fill=lin(0, EXTENT_Y - 120, 0, EXTENT_Y, (0, "#000000", 0),
                                                                      (1, "#000000", 0.25)))])

    # A soft light pool on the centre circle.
    f11 = FILE.sym("graf_foot2_fla:field_11", scripts=STOP)
    f11.add([circle(0, 0, 200, fill=rad(0, 0, 200, (0, "#ffffff", 0.09), (0.6, "#ffffff", 0.04), (1, "#ffffff", 0)))])

    # The lines.
    ln = S.stroke(S.LINE, 3, 0.92)
    lines = [rect(-W, -H, 2 * W, 2 * H, line=ln), path(fmt("M", -W, 0, "L", W, 0), line=ln),
             circle(0, 0, 64, line=ln), circle(0, 0, 5, fill=col_a(S.LINE, 0.95))]
    for sgn in (-1, 1):
        y0 = sgn * H
        lines += [rect(-112, min(y0, y0 - sgn * 92), 224, 92, line=ln),          # penalty area
                  rect(-56, min(y0, y0 - sgn * 36), 112, 36, line=ln),           # goal area
                  circle(0, y0 - sgn * 64, 3.5, fill=col_a(S.LINE, 0.95))]       # penalty spot
        a0, a1 = (216.87, 323.13) if sgn > 0 else (36.87, 143.13)
        pts = arc(0, y0 - sgn * 64, 50, a0, a1)
        lines.append(path(fmt("M", *flat(pts)), line=ln))
        for sx in (-1, 1):                                                       # corner arcs
            cx, cy = sx * W, y0
            start = {(-1, -1): 0, (1, -1): 90, (1, 1): 180, (-1, 1): 270}[(sx, sgn)]
            lines.append(path(fmt("M", *flat(arc(cx, cy, 12, start, start + 90))), line=ln))
    f4 = FILE.sym("graf_foot2_fla:field_4", scripts=STOP)
    f4.add(lines)

    under = FILE.sym("Foot2_Under")
    under.add("graf_foot2_fla:field_2", layer="grass")
    under.add("graf_foot2_fla:field_11", layer="light")
    under.add("graf_foot2_fla:field_5", layer="shade")
    under.add("graf_foot2_fla:field_4", layer="lines")

    # The small pitch of the home hub (frame 1, the whole pitch) and of the team manager
    # (frame 2, the own half where the team stands), each on a rim.
    full = FILE.sym("Foot2_FullView", frames=2, scripts=STOP)
    rim = [(-W - 14, -H - 14, 2 * W + 28, 2 * H + 28)]
    for f, (x, y, w, h) in enumerate(rim, start=1):
        full.add(S.shadow_rect(x, y, w, h, 20) + [rect(x, y, w, h, 20, fill=vgrad(y, y + h, S.GRASS_DARK, darken(S.GRASS_DARK, 0.3)),
                                                        line=S.stroke(S.OUTLINE, S.STROKE))], frm=f, to=f, layer="rim")
    full.layer("clip", mask=True)
    full.add([rect(-W - 6, -H - 6, 2 * W + 12, 2 * H + 12, 8, fill="#000000")], frm=1, to=1, layer="clip")
    full.layer("pitch", maskedBy="clip")
    full.add("Foot2_Under", frm=1, to=1, layer="pitch")
    full.add(half_pitch(), frm=2, to=2, layer="half")


def half_pitch():
    """The team manager's pitch: a wide view of the own half, 600 x 352, on which the
    three team forms stand (the code places them 130 apart in depth, 316 apart across)."""
    x0, y0, w, h = -300, -176, 600, 352
    out = [rect(x0, y0, w, h, 22, fill=S.GRASS_A)]
    for i in range(6):
        out.append(rect(x0, y0 + i * h / 6, w, h / 6, 0, fill=S.GRASS_B if i % 2 else S.GRASS_A))
    ln = S.stroke(S.LINE, 3, 0.85)
    out += [path(fmt("M", x0 + 24, y0, "L", x0 + 24, y0 + h - 20, "L", x0 + w - 24, y0 + h - 20, "L", x0 + w - 24, y0), line=ln),
            path(fmt("M", *flat(arc(0, y0, 80, 0, 180))), line=ln),
            rect(-140, y0 + h - 20 - 96, 280, 96, line=ln), rect(-66, y0 + h - 20 - 38, 132, 38, line=ln),
            circle(0, y0 + h - 20 - 68, 3.5, fill=S.LINE),
            path(fmt("M", *flat(arc(0, y0 + h - 20 - 68, 54, 216.87, 323.13))), line=ln),
            rect(x0, y0, w, h, 22, fill=lin(x0, 0, x0 + w, 0, (0, "#000000", 0.25), (0.18, "#000000", 0), (0.82, "#000000", 0),
                                             (1, "#000000", 0.25))),
            rect(x0, y0, w, 40, 0, fill=vgrad(y0, y0 + 40, ("#000000", 0.3), ("#000000", 0)))]
    return out


def col_a(c, a):
    return {"color": c, "alpha": a}


def arc(cx, cy, r, a0, a1, n=None):
    n = n or max(4, int(abs(a1 - a0) / 5))
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)), cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / n)))
            for i in range(n + 1)]


def flat(pts):
    out = []
    for i, (x, y) in enumerate(pts):
        out += (["M"] if i == 0 else ["L"]) + [x, y]
    return out[1:]


# ---------------------------------------------------------------- goals and the ground beyond the lines


def goal_net(gw, top):
    """The goal at width gw, seen from above: the net's floor, its mesh, the frame."""
    sgn = -1 if top else 1
    y0, y1 = sgn * H, sgn * (H + GOAL_DEPTH)
    ya, yb = min(y0, y1), max(y0, y1)
    x0, x1 = -gw / 2, gw / 2
    out = [rect(x0, ya, gw, GOAL_DEPTH, fill=vgrad(ya, yb, *( ("#0d1a12", "#22362a") if top else ("#22362a", "#0d1a12"))))]
    mesh = S.stroke("#ffffff", 1, 0.45)
    step = 9
    n = int(gw / step)
    for i in range(1, n + 1):
        x = x0 + i * gw / (n + 1)
        out.append(path(fmt("M", x, y0, "L", x * 0.97, y1), line=mesh))
    for j in range(1, 4):
        y = y0 + (y1 - y0) * j / 4
        k = 1 - 0.03 * j / 4
        out.append(path(fmt("M", x0 * k, y, "L", x1 * k, y), line=mesh))
    frame = S.stroke("#ffffff", 4)
    out += [path(fmt("M", x0, y0, "L", x0 * 0.97, y1, "L", x1 * 0.97, y1, "L", x1, y0), line=S.stroke("#dfe6ea", 3)),
            path(fmt("M", x0, y0, "L", x1, y0), line=frame),
            circle(x0, y0, 5, fill="#ffffff", line=S.stroke(S.OUTLINE, 1.5)), circle(x1, y0, 5, fill="#ffffff", line=S.stroke(S.OUTLINE, 1.5))]
    return out


def ground(gw, top):
    """The dark strip beyond an end line, cut open at the goal's mouth."""
    sgn = -1 if top else 1
    y0, yf = sgn * H, sgn * EXTENT_Y
    g = gw / 2
    pts = [(-EXTENT_X, y0), (-g, y0), (-g, sgn * (H + GOAL_DEPTH)), (g, sgn * (H + GOAL_DEPTH)), (g, y0), (EXTENT_X, y0),
           (EXTENT_X, yf), (-EXTENT_X, yf)]
    out = [poly(pts, fill=lin(0, y0, 0, yf, (0, "#1f4a2c"), (0.25, "#163a22"), (1, "#0b1f13")))]
    # A board along the line and its shadow on the ground.
    bd = sgn * 14
    out.append(path(fmt("M", -EXTENT_X, y0 + bd, "L", -g - 10, y0 + bd, "M", g + 10, y0 + bd, "L", EXTENT_X, y0 + bd),
                    line=S.stroke("#ffffff", 2, 0.12)))
    out.append(path(fmt("M", -EXTENT_X, y0, "L", -g, y0, "M", g, y0, "L", EXTENT_X, y0), line=S.stroke("#000000", 3, 0.35)))
    return out


def goals():
    for name, top, draw in (("Foot2_GoalTop", True, goal_net), ("Foot2_GoalBot", False, goal_net),
                            ("Foot2_Top_Black", True, ground), ("Foot2_Bot_Black", False, ground)):
        s = FILE.sym(name, frames=7, scripts=STOP)
        for f, gw in enumerate(GOAL_WIDTHS, start=1):
            s.add(draw(gw, top), frm=f, to=f, layer="art")


# ---------------------------------------------------------------- ball


def ball():
    R = 17
    sh = FILE.sym("graf_foot2_fla:ball_shadow_23", scripts=STOP)
    sh.add(S.shadow_ellipse(3, 5, R + 2, R))
    # The texture rolls under the round mask: a hexagonal pattern of pentagons that repeats
    # every 31.9 units across and 55.3 down.
    px, py = 31.9, 55.3
    tex = [rect(-70, -110, 140, 220, fill="#fbfbfb")]
    for j in range(-3, 4):
        for i in range(-3, 4):
            for (ox, oy) in ((0, 0), (px / 2, py / 2)):
                cx, cy = i * px + ox, j * py + oy
                if abs(cx) > 70 or abs(cy) > 110:
                    continue
                pent = [(cx + 7.2 * math.cos(math.radians(-90 + 72 * k)), cy + 7.2 * math.sin(math.radians(-90 + 72 * k)))
                        for k in range(5)]
                tex.append(poly(pent, fill="#1d2127"))
                for k in range(5):
                    a = math.radians(-90 + 72 * k)
                    tex.append(path(fmt("M", cx + 7.2 * math.cos(a), cy + 7.2 * math.sin(a), "L", cx + 13.5 * math.cos(a),
                                        cy + 13.5 * math.sin(a)), line=S.stroke("#9aa3ad", 1.2)))
    t = FILE.sym("graf_foot2_fla:BallTexture_25",
                 scripts={1: ["stop", {"op": "set", "var": "vTransparent", "value": False},
                              {"op": "set", "var": "vResolution", "value": 1.5}]},
                 variables={"vTransparent": {"type": "boolean", "initial": False}, "vResolution": {"type": "number"}})
    t.add(tex)
    line = FILE.sym("graf_foot2_fla:ball_line_26", scripts=STOP)
    line.add([circle(0, 0, R, fill=rad(-5, -6, R * 1.35, (0, "#ffffff", 0), (0.55, "#000000", 0), (1, "#000000", 0.42))),
              ellipse(-5, -7, 6, 3.5, fill={"color": "#ffffff", "alpha": 0.7}),
              circle(0, 0, R, line=S.stroke(S.OUTLINE, 1.8))])
    mask = FILE.sym("GameBallMask", sprite=True)
    mask.add([circle(0, 0, R, fill="#000000")])
    b = FILE.sym("GameBall", scripts=STOP)
    b.add("graf_foot2_fla:ball_shadow_23", layer="shadow")
    b.layer("mask", mask=True)
    b.add([circle(0, 0, R, fill="#000000")], layer="mask")
    b.layer("texture", maskedBy="mask")
    b.add("graf_foot2_fla:BallTexture_25", name="mcTexture", layer="texture")
    b.add("graf_foot2_fla:ball_line_26", name="mcLine", layer="line")

    over = FILE.sym("GrafFootBallOver")
    over.add([circle(0, 0, 31, line=S.stroke(S.GOLD, 3, 0.85)), circle(0, 0, 25, line=S.stroke("#ffffff", 2.5, 0.95))] +
             [poly([(0, -38), (-6, -46), (6, -46)], fill=S.GOLD, line=S.stroke(S.OUTLINE, 1.5))] +
             [poly(rot([(0, -38), (-6, -46), (6, -46)], a), fill=S.GOLD, line=S.stroke(S.OUTLINE, 1.5)) for a in (90, 180, 270)])


def rot(pts, deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return [(x * c - y * s, x * s + y * c) for x, y in pts]


# ---------------------------------------------------------------- pieces' marks


def disc(colours, r=17):
    base, light, dark = colours
    return [circle(0, 0, r, fill=rad(-5, -7, r * 1.45, (0, light), (0.5, base), (1, dark)), line=S.stroke("#ffffff", 2.5)),
            circle(0, 0, r - 5.5, line=S.stroke("#ffffff", 1.5, 0.45)),
            ellipse(-4, -8, 7.5, 4, fill={"color": "#ffffff", "alpha": 0.5}),
            circle(0, 0, r + 1.2, line=S.stroke(S.OUTLINE, 1.2, 0.6))]


def pieces():
    sh = FILE.sym("graf_foot2_fla:shadow_17", scripts=STOP)
    sh.add(S.shadow_ellipse(3, 5, 19, 18, alpha=0.4))
    s = FILE.sym("GrafBrobSimple", frames=2, scripts=STOP)
    s.add("graf_foot2_fla:shadow_17", layer="shadow")
    s.add(disc((S.SIDE1, S.SIDE1_LIGHT, S.SIDE1_DARK)), frm=1, to=1, layer="disc")
    s.add(disc((S.SIDE2, S.SIDE2_LIGHT, S.SIDE2_DARK)), frm=2, to=2, layer="disc")

    pos = FILE.sym("GrafBrobPosition")
    pos.add([circle(12, -12, 8.5, fill=rad(10, -15, 11, (0, "#ffffff"), (1, "#dfe6ee")), line=S.stroke(S.OUTLINE, 1.5))])
    pos.add(S.Text(x=3.5, y=-21.5, w=17, h=18, size=11, colour=S.TEXT_DARK, align="center", bold=True, font=S.FONT_BODY,
                   wrap=False, value="1", input_field=False), name="txtPosition")

    hi = FILE.sym("ErgoBrobHighlight")
    hi.add([circle(0, 0, 30, fill=rad(0, 0, 30, (0, "#fff27a", 0), (0.7, "#fff27a", 0), (0.85, "#fff27a", 0.35), (1, "#fff27a", 0))),
            circle(0, 0, 23, line=S.stroke("#ffffff", 3, 0.95)), circle(0, 0, 26.5, line=S.stroke(S.GOLD, 2, 0.7))])

    hp = FILE.sym("HitPointGraf", frames=2, scripts=STOP)
    hp.add([circle(0, 0, 4.2, fill=rad(-1.2, -1.5, 5.5, (0, "#c8ff9e"), (0.6, "#4fd63e"), (1, "#23801b")), line=S.stroke(S.OUTLINE, 1))],
           frm=1, to=1, layer="pip")
    hp.add([circle(0, 0, 4.2, fill="#2c3440", line=S.stroke(S.OUTLINE, 1)), circle(0, 0, 2.2, fill="#485363")],
           frm=2, to=2, layer="pip")

    aim = FILE.sym("GrafAimingFinalPos", scripts=STOP)
    aim.add([circle(0, 0, 17, fill=rad(0, 0, 17, (0, "#ffffff", 0.15), (0.8, "#ffffff", 0.35), (1, "#ffffff", 0.55)),
                    line=S.stroke("#ffffff", 1.5, 0.9)),
             path("M -5 0 L 5 0 M 0 -5 L 0 5", line=S.stroke("#ffffff", 1.5, 0.8))])

    line = FILE.sym("CharInfoLine", frames=3, scripts=STOP)
    for f, c in ((1, "#ffffff"), (2, S.SIDE1_LIGHT), (3, S.SIDE2_LIGHT)):
        # Centred on its origin: the labels place a line at the midpoint of card and piece.
        line.add([rect(-50, -2.5, 100, 5, fill={"color": "#000000", "alpha": 0.25}), rect(-50, -1.5, 100, 3, fill=c)],
                 frm=f, to=f, layer="line")


# ---------------------------------------------------------------- the aiming arrow


def arrows():
    own = (S.GOLD, S.GOLD_LIGHT, S.GOLD_DARK)
    opp = (S.RED, S.RED_LIGHT, S.RED_DARK)
    ln = FILE.sym("ArrowGrafLine", frames=23, labels={"Outline": 23}, scripts=STOP)
    hd = FILE.sym("ArrowGrafEnd", frames=23, labels={"Outline": 23}, scripts=STOP)
    for frm, to, c in ((1, 21, own), (22, 22, opp)):
        base, light, dark = c
        ln.add([rect(0, -6.5, 100, 13, fill={"color": "#000000", "alpha": 0.25}),
                rect(0, -5.5, 100, 11, fill=vgrad(-5.5, 5.5, light, base, dark)),
                rect(0, -5.5, 100, 1.5, fill={"color": S.OUTLINE, "alpha": 0.8}),
                rect(0, 4, 100, 1.5, fill={"color": S.OUTLINE, "alpha": 0.8}),
                rect(0, -3.5, 100, 2.5, fill={"color": "#ffffff", "alpha": 0.45})], frm=frm, to=to, layer="art")
        head = [(-2, -15), (30, 0), (-2, 15), (3, 0)]
        hd.add([poly([(x + 1, y + 2) for x, y in head], fill={"color": "#000000", "alpha": 0.25}),
                poly(head, fill=lin(0, -15, 0, 15, (0, light), (0.5, base), (1, dark)), line=S.stroke(S.OUTLINE, 1.8)),
                poly([(1, -10), (20, -1), (4, -1)], fill={"color": "#ffffff", "alpha": 0.45})], frm=frm, to=to, layer="art")
    ln.add([rect(0, -6.5, 100, 13, line=S.stroke("#ffffff", 2, 0.9))], frm=23, to=23, layer="art")
    hd.add([poly([(-2, -15), (30, 0), (-2, 15), (3, 0)], line=S.stroke("#ffffff", 2, 0.9))], frm=23, to=23, layer="art")


# ---------------------------------------------------------------- launch button and its gauge


def launch():
    """The launch button stands at the right edge of the screen, half way down: the gauge's
    origin is that edge point, the button lies to its left, its outer ring just inside the
    edge. The gauge fills a segment per second, green to red; full, it also shows the
    unlimited turn."""
    cx = -66
    b = FILE.sym("ButtonLaunch")
    b.add(S.round_button(0, 0, 38, "green"), layer="face")
    b.add(S.Text(x=-36, y=-18, w=72, h=36, size=26, colour=S.TEXT, align="center", bold=True, font=S.FONT_TITLE, wrap=False,
                 value="GO", input_field=False), layer="label")

    seg = 12
    R0, R1 = 46, 60

    def block(colour_fill):
        a0, a1 = -90 - 360 / seg / 2 + 2.5, -90 + 360 / seg / 2 - 2.5
        outer = arc(0, 0, R1, a0, a1, 6)
        inner = arc(0, 0, R0, a1, a0, 6)
        return [poly(outer + inner, fill=colour_fill, line=S.stroke(S.OUTLINE, 2))]

    e = FILE.sym("graf_generic_fla:Gauge_bloc_empty_41", scripts=STOP)
    e.add(block(vgrad(-R1, -R0, "#3a4656", "#252e3a")))
    red = FILE.sym("graf_generic_fla:Gauge_bloc_red_44", scripts=STOP)
    red.add(block(vgrad(-R1, -R0, "#ffffff", "#ffffff")))

    g = FILE.sym("GaugeButton", frames=13, scripts=STOP)
    # Every part is a clip of its own: the gauge is converted as a puppet.
    back = FILE.sym("GaugeButton_Back")
    back.add([circle(0, 0, R1 + 9, fill=rad(0, 0, R1 + 9, (0, "#000000", 0.55), (0.85, "#000000", 0.55), (1, "#000000", 0.2))),
              circle(0, 0, R1 + 3, line=S.stroke(S.OUTLINE, S.STROKE)), circle(0, 0, R0 - 3, line=S.stroke(S.OUTLINE, 2, 0.6))])
    g.add("GaugeButton_Back", layer="back", x=cx)
    g.add("ButtonLaunch", layer="button", x=cx, scale=1.08)
    for i in range(seg):
        colour = mix(S.GREEN, S.GOLD, i / (seg / 2)) if i < seg / 2 else mix(S.GOLD, S.RED, (i - seg / 2) / (seg / 2 - 1))
        lit_from = i + 2          # frame f shows f - 1 lit segments
        angle = i * 360 / seg
        layer = "seg%d" % (i + 1)
        g.add("graf_generic_fla:Gauge_bloc_empty_41", frm=1, to=lit_from - 1, layer=layer, x=cx, rotation=angle)
        g.add("graf_generic_fla:Gauge_bloc_red_44", frm=lit_from, to=13, layer=layer, x=cx, rotation=angle,
              tint={"color": colour, "amount": 1})

    # The turn counter column (no screen builds it) and its bars.
    tg = FILE.sym("TurnCountGraf")
    tg.add([rect(-14, -162, 28, 324, 14, fill=vgrad(-162, 162, (S.NAVY_DEEP, 0.75), (S.NAVY_BOT, 0.75)), line=S.stroke(S.OUTLINE, 2.5)),
            rect(-10, -158, 20, 316, 10, line=S.stroke("#ffffff", 1.2, 0.2))])
    tb = FILE.sym("TurnCountBar")
    tb.add([rect(-9, -5.5, 18, 11, 4, fill=vgrad(-5, 5, S.GOLD_LIGHT, S.GOLD), line=S.stroke(S.OUTLINE, 1.5))])


# ---------------------------------------------------------------- boosters


def boosters():
    r = 28
    bb = FILE.sym("BoosterButton", frames=5, labels={"BA": 2, "BA_Flat": 3, "BV": 4, "BV_Flat": 5}, scripts=STOP)
    faces = {1: ("grey", "bolt", True), 2: ("blue", "aim", True), 3: ("grey", "aim", False), 4: ("green", "medic", True),
             5: ("grey", "medic", False)}
    for f, (colour, ic, lit) in faces.items():
        parts = S.round_button(0, 0, r, colour, shadow=lit, lip=4 if lit else 0)
        if ic == "aim":
            w = "#ffffff" if lit else "#e6ebf0"
            parts += [circle(0, 1, 13, line=S.stroke("#000000", 3, 0.25)), circle(0, 0, 13, line=S.stroke(w, 3)),
                      path("M 0 -20 L 0 -8 M 0 8 L 0 20 M -20 0 L -8 0 M 8 0 L 20 0", line=S.stroke(w, 3)),
                      circle(0, 0, 3.2, fill=w)]
        else:
            parts += icons.icon(ic, "#ffffff" if lit else "#e6ebf0", 0, 0, 14)
        if not lit:
            parts.append(circle(0, 0, r, fill={"color": "#1b2533", "alpha": 0.35}))
        bb.add(parts, frm=f, to=f, layer="face")

    closed = FILE.sym("BoosterButtonClosed", frames=2, scripts=STOP)
    for f, c in ((1, S.RED), (2, S.GREY)):
        closed.add([circle(0, 0, r + 1, fill={"color": "#0c1420", "alpha": 0.6}, line=S.stroke(S.OUTLINE, 2)),
                    circle(0, 0, r - 4, line=S.stroke(c, 3, 0.9))] + icons.icon("cross", c, 0, 0, 15), frm=f, to=f, layer="art")
    conf = FILE.sym("BoosterButtonConfirm")
    conf.add(S.round_button(0, 0, r, "green") + icons.icon("check", "#ffffff", 0, 0, 15))
    bg = FILE.sym("BoosterButtonBG")
    bg.add([rect(-20, -30, 40, 60, fill={"color": "#000000", "alpha": 0.55})])


# ---------------------------------------------------------------- HUD


def hud():
    # The score panel lies over the pitch, half transparent (the HUD sets alpha 0.5): the
    # opponent's score in the top half, the player's in the bottom half, the names along
    # the halfway line and the clock at its left.
    # The clock's row: a dark band across the pitch that carries the clock and, once the time
    # is up, the sudden-death label. It belongs to the clock, so that a match without a clock
    # (the bot match, the tutorial: the HUD hides the clock) shows no empty band.
    t = FILE.sym("Foot2_Interface_Timer")
    band_x0, band_x1 = -W - TIMER_X, W - TIMER_X
    t.add([rect(band_x0, -22, band_x1 - band_x0, 44, 0,
                fill=lin(band_x0, 0, band_x1, 0, (0, "#000000", 0), (0.15, "#000000", 0.3), (0.85, "#000000", 0.3),
                         (1, "#000000", 0)))], layer="band")
    t.add([rect(-62, -24, 124, 48, 14, fill=vgrad(-24, 24, ("#0b1626", 0.85), ("#0b1626", 0.7)), line=S.stroke("#ffffff", 2.5, 0.85)),
           rect(-56, -19, 112, 14, 7, fill={"color": "#ffffff", "alpha": 0.08})] + icons.icon("clock", "#ffffff", -42, 0, 9, drop=False))
    t.add(S.Text(x=-34, y=-17, w=42, h=34, size=24, colour=S.TEXT, align="right", bold=True, font=S.FONT_TITLE, wrap=False,
                 value="4'", input_field=False), name="txtTimerMinut")
    t.add(S.Text(x=8, y=-17, w=46, h=34, size=24, colour=S.TEXT, align="left", bold=True, font=S.FONT_TITLE, wrap=False,
                 value="00", input_field=False), name="txtTimerSecond")
    i = FILE.sym("Foot2_Interface")
    i.add("Foot2_Interface_Timer", name="mcTimer", x=TIMER_X, layer="timer")
    i.add(S.cfield(40, -44, 330, 22, colour=S.SIDE2_LIGHT, align="center"), name="txtPseudo2", layer="pseudo2")
    i.add(S.cfield(40, 44, 330, 22, colour=S.SIDE1_LIGHT, align="center"), name="txtPseudo1", layer="pseudo1")
    i.add(S.cfield(40, 0, 330, 26, colour="#ff4a3d", font=S.FONT_TITLE), name="txtSuddenDeath", layer="sudden")
    i.add(S.cfield(0, -190, 240, 120, colour="#ffffff", font=S.FONT_TITLE, value="0"), name="txtScore2", layer="score2")
    i.add(S.cfield(0, 190, 240, 120, colour="#ffffff", font=S.FONT_TITLE, value="0"), name="txtScore1", layer="score1")

    box = FILE.sym("GameInfobox")
    box.add(S.panel(-228, 14, 456, 96, top="#284e7c", bottom="#152d4d"), layer="panel")
    box.add(S.cfield(0, 62, 424, 24, lines=2), name="txtTitle", layer="title")

    hand = FILE.sym("HandHelpGraf", frames=2, labels={"release": 1, "press": 2}, scripts=STOP)
    finger = ("M 0 0 C -4 -2 -6 4 -4 10 L 2 40 C -10 32 -22 34 -18 44 L 4 70 C 10 78 20 82 32 82 L 44 82 C 58 82 66 70 66 58 "
              "L 66 34 C 66 28 58 26 54 30 C 54 22 46 20 42 26 C 42 18 34 16 30 22 L 24 -2 C 22 -8 14 -8 12 -2 Z")
    hand_shapes = [path(finger, fill={"color": "#000000", "alpha": 0.25}), path(finger, fill=vgrad(-8, 82, "#ffffff", "#e9eef4"),
                                                                                line=S.stroke(S.OUTLINE, 3)),
                   path("M 30 22 L 33 36 M 42 26 L 44 38 M 54 30 L 55 40", line=S.stroke("#9aa6b4", 2))]
    hand.add(hand_shapes, frm=1, to=1, layer="hand", rotation=-15, x=4, y=6)
    hand.add([circle(0, 0, 22, fill={"color": "#ffffff", "alpha": 0.25}, line=S.stroke("#ffffff", 3, 0.9)),
              circle(0, 0, 11, fill={"color": "#ffffff", "alpha": 0.5})], frm=2, to=2, layer="touch")
    hand.add(hand_shapes, frm=2, to=2, layer="hand2", rotation=-15, scale=0.92)
    swipe = FILE.sym("HandHelpSwipe")
    swipe.add([poly([(0, 0), (100, -10), (104, 0), (100, 10)], fill=lin(0, 0, 100, 0, (0, "#ffffff", 0), (1, "#ffffff", 0.75))),
               circle(100, 0, 9, fill={"color": "#ffffff", "alpha": 0.8})])

    bg = FILE.sym("MsgboxBG")
    bg.add([rect(-50, -50, 100, 100, fill={"color": "#050c16", "alpha": 0.7})])


# ---------------------------------------------------------------- quick chat


def chat():
    btn = FILE.sym("ChatMessageButton")
    r, cy = S.CORNER_BUTTON
    btn.add(S.round_button(0, cy, r, "blue") + icons.icon("chat", "#ffffff", 0, cy - 1, 14))
    wb = FILE.sym("ChatMessageWindowButton")
    wb.add([rect(-150, -20, 300, 40, 12, fill=vgrad(-20, 20, ("#ffffff", 0.16), ("#ffffff", 0.08)), line=S.stroke("#ffffff", 1.5, 0.35))])
    win = FILE.sym("ChatMessageWindow", scripts=STOP)
    # bBG: the transparent backdrop that closes the window; it covers the screen.
    win.add("ChatMessageWindowButton", name="bBG", layer="backdrop", x=-320, y=-420, scaleX=5, scaleY=30, alpha=0)
    wx, wy, ww, wh = -344, -516, 330, 500
    win.add(S.panel(wx, wy, ww, wh, top="#234876", bottom="#132a48"), layer="panel")
    # Each phrase lies under its button: a text field takes the press at its place, so a
    # field above its button would keep the pointer from the button (the button's light
    # fill barely tints the text).
    for n in range(1, 11):
        cy = wy + 38 + (n - 1) * 46
        win.add(S.cfield(wx + ww / 2, cy, ww - 50, 18), name="txt%d" % n, layer="t%d" % n)
        win.add("ChatMessageWindowButton", name="b%d" % n, layer="b%d" % n, x=wx + ww / 2, y=cy, scaleX=(ww - 30) / 300)
    bub = FILE.sym("ChatMessageBubble")
    tail = [(-12, 18), (0, 36), (14, 18)]
    bub.add(S.shadow_rect(-110, -46, 220, 64, 18, dy=4, spread=5) +
            [poly(tail, fill="#ffffff", line=S.stroke(S.OUTLINE, S.STROKE)),
             rect(-110, -46, 220, 64, 18, fill=vgrad(-46, 18, "#ffffff", "#e8eef5"), line=S.stroke(S.OUTLINE, S.STROKE)),
             poly([(-10, 16), (0, 30), (12, 16)], fill="#e8eef5")], layer="bubble")
    bub.add(S.cfield(0, -14, 200, 18, colour=S.TEXT_DARK, lines=2), name="txt", layer="text")


# ---------------------------------------------------------------- pedestals


# The same segments as the figure's, so a pedestal and its figure play "ko" together and
# a knock-out never runs on through "win" and "lose".
SEGMENTS = {"show": 2, "fall_up": 34, "fall_down": 58, "win": 82, "lose": 127, "ko": 151}


def pedestals():
    glow = {}
    for side, colours in ((1, (S.SIDE1, S.SIDE1_LIGHT, S.SIDE1_DARK)), (2, (S.SIDE2, S.SIDE2_LIGHT, S.SIDE2_DARK))):
        name = "PersoGrafSocle_%d_Glow" % side
        g = FILE.sym(name)
        g.add([circle(0, 0, 40, fill=rad(0, 0, 40, (0, colours[1], 0.75), (0.55, colours[0], 0.4), (1, colours[0], 0)))])
        glow[side] = name
    hl = FILE.sym("persoHighlight", frames=65, labels={"pulse": 2}, scripts=STOP)
    hl.add("vexlane_fla:hightlight_gfx_86", frm=1, to=1, layer="ring")
    hl.add("vexlane_fla:hightlight_gfx_86", frm=2, to=65, layer="ring", tween=True,
           keys=[{"frame": 33, "scale": 1.25, "alpha": 0.3, "tween": True}, {"frame": 65, "scale": 1, "alpha": 1}])
    for side, base_sym, frames in ((1, "vexlane_fla:perso_socle_blue_87", 173), (2, "vexlane_fla:persdo_socle_red_89", 174)):
        s = FILE.sym("PersoGrafSocle_%d" % side, frames=frames, labels=SEGMENTS, scripts=STOP)
        s.add(glow[side], name="mcGlow", layer="glow")
        s.add("vexlane_fla:shadow_82", layer="shadow", frm=1, to=frames)
        s.add(base_sym, frm=1, to=1, layer="base")
        s.add(base_sym, frm=2, to=33, layer="base", scale=0.1, alpha=0, tween=True,
              keys=[{"frame": 20, "scale": 1.15, "alpha": 1, "tween": True}, {"frame": 33, "scale": 1}])
        s.add(base_sym, frm=34, to=57, layer="base", tween=True, keys=[{"frame": 57, "y": -30, "alpha": 0, "scale": 0.6}])
        s.add(base_sym, frm=58, to=81, layer="base", tween=True, keys=[{"frame": 81, "y": 30, "alpha": 0, "scale": 0.6}])
        s.add(base_sym, frm=82, to=126, layer="base", tween=True,
              keys=[{"frame": 104, "scale": 1.15, "tween": True}, {"frame": 126, "scale": 1}])
        s.add(base_sym, frm=127, to=150, layer="base", alpha=0.5)
        s.add(base_sym, frm=151, to=frames, layer="base", tint={"color": "#ff2020", "amount": 0.7}, tween=True,
              keys=[{"frame": 173, "tint": None}])
        s.add("persoHighlight", name="mcHighlight", layer="highlight")


# ---------------------------------------------------------------- particles


def particles():
    p = FILE.sym("particle_ball", scripts=STOP)
    p.add([circle(0, 0, 7, fill=rad(-2, -2, 9, (0, "#ffffff"), (1, "#d5dbe2")), line=S.stroke(S.OUTLINE, 1.2))] +
          [poly([(2.6 * math.cos(math.radians(-90 + 72 * k)), 2.6 * math.sin(math.radians(-90 + 72 * k))) for k in range(5)],
                fill="#1d2127")])
    c = FILE.sym("particle_coin", scripts=STOP)
    c.add(S.coin(0, 0, 9))
    conf = FILE.sym("particle_confetti", frames=8, scripts=STOP)
    colours = ["#ff4d5e", "#ffd23a", "#4dd0ff", "#7be36b", "#c77dff", "#ff8c3a", "#ffffff", "#3a8ef0"]
    for f, cc in enumerate(colours, start=1):
        shape = [rect(-5, -3, 10, 6, 1, fill=cc), rect(-5, -3, 10, 2, 1, fill={"color": "#ffffff", "alpha": 0.4})] if f % 2 else \
            [ellipse(0, 0, 5, 3.2, fill=cc), ellipse(-1, -1, 3, 1.2, fill={"color": "#ffffff", "alpha": 0.4})]
        conf.add(shape, frm=f, to=f, layer="piece", rotation=(f * 37) % 180, scaleX=1 if f % 3 else 0.6)
    g = FILE.sym("particle_grass", scripts=STOP)
    g.add([path("M -1 8 C -2 2 -6 -2 -8 -8 M 0 8 C 0 0 1 -5 0 -11 M 1 8 C 3 2 6 -1 8 -6", line=S.stroke("#2f8f38", 2.6)),
           path("M -1 8 C -2 2 -6 -2 -8 -8 M 0 8 C 0 0 1 -5 0 -11", line=S.stroke("#6fd36a", 1.1, 0.8))])
    for n, (length, width) in ((1, (46, 3)), (2, (70, 4)), (3, (34, 2.5))):
        ln = FILE.sym("particle_line_%d" % n, scripts=STOP if n != 2 and n != 1 else None)
        ln.add([poly([(0, -width / 2), (length, 0), (0, width / 2)], fill=lin(0, 0, length, 0, (0, "#ffffff", 0.95),
                                                                                   (1, "#ffffff", 0)))])
    m = FILE.sym("particle_medal", scripts=STOP)
    m.add([poly([(-7, -16), (-2, -4), (2, -4), (7, -16), (3, -16), (0, -9), (-3, -16)], fill=S.BLUE, line=S.stroke(S.OUTLINE, 1.2))] +
          S.coin(0, 4, 8))
    sm = FILE.sym("particle_smoke", scripts=STOP)
    sm.add([circle(0, 0, 16, fill=rad(-3, -3, 17, (0, "#ffffff", 0.75), (0.6, "#eef2f5", 0.45), (1, "#eef2f5", 0))),
            circle(6, 4, 9, fill=rad(6, 4, 10, (0, "#ffffff", 0.5), (1, "#ffffff", 0)))])
    st = FILE.sym("particle_star", scripts=STOP)
    st.add([poly(star_points(0, 0, 11, 4.8), fill=rad(-2, -3, 12, (0, "#ffffff"), (0.5, S.GOLD_LIGHT), (1, S.GOLD)),
                 line=S.stroke(S.GOLD_DARK, 1.2))])
