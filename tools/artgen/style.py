"""The house style: one palette, one stroke width, one shadow, the fonts and the text
sizes, and the drawn parts every screen is made of (panels, buttons, badges, bars). The
numbers here are the ones assets/art/STYLE.md writes down."""
from core import (Text, circle, crect, darken, ellipse, fmt, lighten, lin, mix, path, poly, rad, rect, star_points,
                  stroke, vgrad)

# ---------------------------------------------------------------- palette
GRASS_A = "#3e9a45"
GRASS_B = "#48a84f"
GRASS_DARK = "#2b7534"
GRASS_OUT = "#1c4a27"
LINE = "#ffffff"

SIDE1 = "#2f80e0"          # the player's side
SIDE1_LIGHT = "#8cc6ff"
SIDE1_DARK = "#174b9a"
SIDE2 = "#e2453a"          # the opponent's side
SIDE2_LIGHT = "#ff9d90"
SIDE2_DARK = "#8e1f17"

NAVY_TOP = "#2f5d92"       # panels
NAVY_BOT = "#1b375d"
NAVY_DEEP = "#11253f"      # wells inside panels, backdrops
SLATE_TOP = "#3f73a8"      # list slots and lines
SLATE_BOT = "#294f7c"
OUTLINE = "#0a1729"        # the one outline colour
CREAM = "#fff8e8"          # game cards
CREAM_DARK = "#ecd9b4"

GOLD = "#ffc21a"
GOLD_LIGHT = "#ffe37d"
GOLD_DARK = "#b87800"
GREEN = "#35b94b"
GREEN_LIGHT = "#86e88a"
GREEN_DARK = "#1b7a30"
BLUE = "#3a8ef0"
BLUE_LIGHT = "#8cc4ff"
BLUE_DARK = "#1c56a8"
RED = "#e5483c"
RED_LIGHT = "#ff9184"
RED_DARK = "#99231a"
ORANGE = "#ff8a1f"
ORANGE_LIGHT = "#ffc37a"
ORANGE_DARK = "#b35300"
PURPLE = "#9657d8"
PURPLE_LIGHT = "#cda6ff"
PURPLE_DARK = "#5a2a96"
TEAL = "#22b39a"
TEAL_LIGHT = "#7fe8d5"
TEAL_DARK = "#0f6e5e"
GREY = "#97a4b4"
GREY_LIGHT = "#d6dde6"
GREY_DARK = "#5a6778"

TEXT = "#ffffff"
TEXT_DIM = "#a8c3e0"
TEXT_DARK = "#14283f"
TEXT_GOLD = "#ffd54a"

# Categories of pieces (A common, B rare, C epic) and their colours.
CATEGORY = {"A": (TEAL, TEAL_LIGHT, TEAL_DARK), "B": (BLUE, BLUE_LIGHT, BLUE_DARK), "C": (PURPLE, PURPLE_LIGHT, PURPLE_DARK)}
# Attributes: Force, Speed, Vitality.
ATTRIBUTE = {"Force": (ORANGE, ORANGE_LIGHT, ORANGE_DARK), "Speed": (BLUE, BLUE_LIGHT, BLUE_DARK),
             "Vitality": (GREEN, GREEN_LIGHT, GREEN_DARK)}
BUTTON = {"green": (GREEN, GREEN_LIGHT, GREEN_DARK), "blue": (BLUE, BLUE_LIGHT, BLUE_DARK),
          "gold": (GOLD, GOLD_LIGHT, GOLD_DARK), "red": (RED, RED_LIGHT, RED_DARK),
          "grey": (GREY, GREY_LIGHT, GREY_DARK), "orange": (ORANGE, ORANGE_LIGHT, ORANGE_DARK),
          "purple": (PURPLE, PURPLE_LIGHT, PURPLE_DARK), "teal": (TEAL, TEAL_LIGHT, TEAL_DARK),
          "facebook": ("#3b5b9e", "#7f9ad6", "#233a6b")}

# ---------------------------------------------------------------- geometry and type
STROKE = 3                 # the one outline width of panels, buttons and badges
SHADOW_DY = 6              # the one shadow: offset down, soft edge, strength
SHADOW_SPREAD = 7
SHADOW_ALPHA = 0.32
RADIUS = 18                # panel corners; slots 14, small parts 10

FONT_TITLE = "Edit Undo BRK"   # the display font, through the runtime's font table
FONT_BODY = "_sans"
SIZE_TITLE = 34
SIZE_HEAD = 28
SIZE_BUTTON = 26
SIZE_BODY = 22
SIZE_SMALL = 18
SIZE_TINY = 14

DESIGN_W, DESIGN_H = 640, 960
COLUMNS = (-200, 0, 200)   # list columns
SLOT_W = 188               # a list slot fits a column with 12 between slots


def line_height(size):
    return round(size * 1.32 + 4)


def field(x, y, w, size, colour=TEXT, align="center", bold=True, font=FONT_BODY, lines=1, wrap=False, value="",
          input_field=False):
    """A text field whose box fits `lines` lines of that size."""
    h = line_height(size) + (lines - 1) * round(size * 1.2)
    return Text(x=x, y=y, w=w, h=h, size=size, colour=colour, align=align, bold=bold, font=font,
                wrap=wrap or lines > 1, value=value, input_field=input_field)


def cfield(cx, cy, w, size, **kw):
    """A text field centred on (cx, cy): capitals sit above the middle of a line box, so
    the box goes a little lower for the letters to look centred."""
    lines = kw.get("lines", 1)
    h = line_height(size) + (lines - 1) * round(size * 1.2)
    return field(cx - w / 2, cy - h / 2 + round(size * 0.08), w, size, **kw)


# ---------------------------------------------------------------- shadow


def shadow_rect(x, y, w, h, r, dy=SHADOW_DY, spread=SHADOW_SPREAD, alpha=SHADOW_ALPHA, steps=5):
    """The soft shadow under a rounded box: stacked, widening layers that fade out."""
    out = []
    for i in range(steps, 0, -1):
        e = spread * i / steps
        out.append(rect(x - e + 1, y - e + dy + 1, w + 2 * e - 2, h + 2 * e - 2, r + e,
                        fill={"color": "#000000", "alpha": alpha / steps}))
    return out


def shadow_circle(cx, cy, r, dy=SHADOW_DY, spread=SHADOW_SPREAD, alpha=SHADOW_ALPHA, steps=5):
    return [circle(cx, cy + dy, r + spread * i / steps - 1, fill={"color": "#000000", "alpha": alpha / steps})
            for i in range(steps, 0, -1)]


def shadow_ellipse(cx, cy, rx, ry, alpha=0.35):
    """A shadow cast on the ground."""
    return [ellipse(cx, cy, rx, ry, fill=rad(cx, cy, max(rx, ry), (0, "#000000", alpha), (0.7, "#000000", alpha * 0.6),
                                             (1, "#000000", 0)))]


# ---------------------------------------------------------------- panels


def panel(x, y, w, h, r=RADIUS, top=NAVY_TOP, bottom=NAVY_BOT, shadow=True, rim=True):
    """A rounded panel: shadow, gradient body, one outline, a light rim along the top."""
    out = shadow_rect(x, y, w, h, r) if shadow else []
    out.append(rect(x, y, w, h, r, fill=vgrad(y, y + h, top, bottom), line=stroke(OUTLINE, STROKE)))
    if rim:
        out.append(rect(x + 3, y + 3, w - 6, h - 6, max(2, r - 3), line=stroke("#ffffff", 1.5, 0.18)))
    return out


def cpanel(cx, cy, w, h, **kw):
    return panel(cx - w / 2, cy - h / 2, w, h, **kw)


def well(x, y, w, h, r=12, colour=NAVY_DEEP, alpha=0.85):
    """A sunk area inside a panel (lists, fields, counters)."""
    return [rect(x, y, w, h, r, fill=vgrad(y, y + h, (darken(colour, 0.25), alpha), (colour, alpha))),
            rect(x, y + h - 2, w, 2, 0, fill={"color": "#ffffff", "alpha": 0.08}),
            rect(x, y, w, h, r, line=stroke("#000000", 1.5, 0.35))]


def header_band(x, y, w, h, colour=NAVY_TOP, r=RADIUS):
    """The lighter title band across the top of a panel."""
    return [path(fmt("M", x + r, y, "L", x + w - r, y, "Q", x + w, y, x + w, y + r, "L", x + w, y + h, "L", x, y + h,
                     "L", x, y + r, "Q", x, y, x + r, y, "Z"), fill=vgrad(y, y + h, lighten(colour, 0.18), colour)),
            rect(x, y + h - 1, w, 2, 0, fill={"color": OUTLINE, "alpha": 0.6})]


def slot(x, y, w, h, r=14, top=SLATE_TOP, bottom=SLATE_BOT, shadow=True):
    """A list slot: a lighter panel with the same outline and shadow."""
    return panel(x, y, w, h, r, top, bottom, shadow=shadow)


# ---------------------------------------------------------------- buttons


def pill(cx, cy, w, h, colour="green", shadow=True, lip=5):
    """A raised pill button: shadow, darker lip, gradient face, one outline, a gloss."""
    base, light, dark = BUTTON[colour] if isinstance(colour, str) else colour
    x, y, r = cx - w / 2, cy - h / 2, h / 2
    out = shadow_rect(x, y, w, h + lip, r) if shadow else []
    out.append(rect(x, y + lip, w, h, r, fill=dark, line=stroke(OUTLINE, STROKE)))
    out.append(rect(x, y, w, h, r, fill=vgrad(y, y + h, light, base, darken(base, 0.08)), line=stroke(OUTLINE, STROKE)))
    out.append(rect(x + r * 0.45, y + 4, w - r * 0.9, h * 0.42, h * 0.21,
                    fill=vgrad(y + 4, y + 4 + h * 0.42, ("#ffffff", 0.45), ("#ffffff", 0.06))))
    return out


# The round buttons that the match puts in the screen's corners, 30 units from both edges
# (quit, information, chat), and the menus' buttons of the same family: radius and the face's
# centre above the button's origin, so that the face with its outline and the lip under it
# fills a 60-unit square around the origin and stays on the screen.
CORNER_BUTTON = (26, -2)


def round_button(cx, cy, r, colour="blue", shadow=True, lip=4):
    base, light, dark = BUTTON[colour] if isinstance(colour, str) else colour
    out = shadow_circle(cx, cy, r) if shadow else []
    out.append(circle(cx, cy + lip, r, fill=dark, line=stroke(OUTLINE, STROKE)))
    out.append(circle(cx, cy, r, fill=rad(cx - r * 0.3, cy - r * 0.4, r * 1.5, (0, light), (0.55, base), (1, darken(base, 0.12))),
                      line=stroke(OUTLINE, STROKE)))
    out.append(ellipse(cx, cy - r * 0.45, r * 0.62, r * 0.36, fill=vgrad(cy - r * 0.8, cy - r * 0.1, ("#ffffff", 0.5),
                                                                       ("#ffffff", 0.05))))
    return out


def glyph(shapes_fn, colour=TEXT, drop=True):
    """An icon drawn in white with a soft dark drop under it, so it reads on any face."""
    out = []
    if drop:
        out += shapes_fn({"color": "#000000", "alpha": 0.28}, 0, 2)
    out += shapes_fn(colour, 0, 0)
    return out


# ---------------------------------------------------------------- small parts


def badge_circle(cx, cy, r, colour="gold", shadow=False):
    base, light, dark = BUTTON[colour] if isinstance(colour, str) else colour
    out = shadow_circle(cx, cy, r, dy=3, spread=4) if shadow else []
    out.append(circle(cx, cy, r, fill=rad(cx - r * 0.3, cy - r * 0.35, r * 1.4, (0, light), (0.6, base), (1, dark)),
                      line=stroke(OUTLINE, 2.5)))
    return out


def coin(cx, cy, r):
    """The gold coin: rim, face, a struck star and a shine."""
    return [circle(cx, cy + r * 0.1, r, fill=GOLD_DARK, line=stroke(OUTLINE, max(1.5, r * 0.09))),
            circle(cx, cy, r, fill=rad(cx - r * 0.35, cy - r * 0.4, r * 1.5, (0, GOLD_LIGHT), (0.55, GOLD), (1, GOLD_DARK)),
                   line=stroke(OUTLINE, max(1.5, r * 0.09))),
            circle(cx, cy, r * 0.72, line=stroke(GOLD_DARK, max(1, r * 0.08), 0.7)),
            poly(star_points(cx, cy + r * 0.02, r * 0.45, r * 0.2), fill=lighten(GOLD, 0.35),
                 line=stroke(GOLD_DARK, max(1, r * 0.06))),
            ellipse(cx - r * 0.28, cy - r * 0.42, r * 0.32, r * 0.16, fill={"color": "#ffffff", "alpha": 0.55})]


def xp_star(cx, cy, r):
    """The experience star: a fat five-point star in blue-white with a rim."""
    return [poly(star_points(cx, cy + r * 0.08, r, r * 0.52), fill=darken(BLUE, 0.2), line=stroke(OUTLINE, max(1.5, r * 0.08))),
            poly(star_points(cx, cy, r, r * 0.52), fill=rad(cx - r * 0.2, cy - r * 0.3, r * 1.2, (0, "#ffffff"), (0.45, BLUE_LIGHT),
                                                               (1, BLUE)), line=stroke(OUTLINE, max(1.5, r * 0.08))),
            poly(star_points(cx - r * 0.05, cy - r * 0.1, r * 0.45, r * 0.22), fill={"color": "#ffffff", "alpha": 0.45})]


def trophy(cx, cy, s):
    """The trophy cup, about 2s wide and 2.4s high around (cx, cy)."""
    g = vgrad(cy - s, cy + s, GOLD_LIGHT, GOLD, GOLD_DARK)
    ln = stroke(OUTLINE, max(1.5, s * 0.07))
    return [
        path(fmt("M", cx - s * 0.62, cy - s * 0.82, "C", cx - s * 1.25, cy - s * 0.85, cx - s * 1.2, cy - s * 0.05, cx - s * 0.5,
                 cy + s * 0.05), line=stroke(GOLD_DARK, s * 0.16)),
        path(fmt("M", cx + s * 0.62, cy - s * 0.82, "C", cx + s * 1.25, cy - s * 0.85, cx + s * 1.2, cy - s * 0.05, cx + s * 0.5,
                 cy + s * 0.05), line=stroke(GOLD_DARK, s * 0.16)),
        rect(cx - s * 0.62, cy + s * 0.95, s * 1.24, s * 0.3, s * 0.06, fill=vgrad(cy + s * 0.95, cy + s * 1.25, "#6b4a1f", "#3e2a10"),
             line=ln),
        rect(cx - s * 0.16, cy + s * 0.35, s * 0.32, s * 0.62, 0, fill=g, line=ln),
        rect(cx - s * 0.45, cy + s * 0.78, s * 0.9, s * 0.2, s * 0.06, fill=g, line=ln),
        path(fmt("M", cx - s * 0.75, cy - s, "L", cx + s * 0.75, cy - s, "C", cx + s * 0.75, cy, cx + s * 0.45, cy + s * 0.42, cx,
                 cy + s * 0.45, "C", cx - s * 0.45, cy + s * 0.42, cx - s * 0.75, cy, cx - s * 0.75, cy - s, "Z"), fill=g, line=ln),
        ellipse(cx, cy - s, s * 0.75, s * 0.14, fill=GOLD_DARK, line=ln),
        path(fmt("M", cx - s * 0.45, cy - s * 0.78, "C", cx - s * 0.45, cy - s * 0.2, cx - s * 0.3, cy + s * 0.1, cx - s * 0.12,
                 cy + s * 0.22), line=stroke("#ffffff", s * 0.12, 0.55)),
        poly(star_points(cx, cy - s * 0.42, s * 0.24, s * 0.11), fill=lighten(GOLD, 0.5)),
    ]


def bar(x, y, w, h, fraction, colour, back=NAVY_DEEP):
    """A rounded gauge: dark track, gradient fill, gloss."""
    base, light, dark = colour
    r = h / 2
    out = [rect(x, y, w, h, r, fill=vgrad(y, y + h, darken(back, 0.3), back), line=stroke(OUTLINE, 2))]
    fw = max(0, min(1, fraction)) * (w - 4)
    if fw > 0:
        fw = max(fw, h - 4)
        out.append(rect(x + 2, y + 2, fw, h - 4, (h - 4) / 2, fill=vgrad(y + 2, y + h - 2, light, base, dark)))
        out.append(rect(x + 2 + (h - 4) * 0.3, y + 3, max(0, fw - (h - 4) * 0.6), (h - 4) * 0.35, (h - 4) * 0.17,
                        fill={"color": "#ffffff", "alpha": 0.45}))
    return out


def ribbon(cx, cy, w, h, colour):
    """A banner with folded tails."""
    base, light, dark = colour
    x0, x1, y0, y1 = cx - w / 2, cx + w / 2, cy - h / 2, cy + h / 2
    t = h * 0.75
    ln = stroke(OUTLINE, STROKE)
    return [
        poly([(x0 - t, y0 + h * 0.25), (x0 + t * 0.4, y0 + h * 0.25), (x0 + t * 0.4, y1 + h * 0.25), (x0 - t, y1 + h * 0.25),
              (x0 - t * 0.55, cy + h * 0.25)], fill=dark, line=ln),
        poly([(x1 + t, y0 + h * 0.25), (x1 - t * 0.4, y0 + h * 0.25), (x1 - t * 0.4, y1 + h * 0.25), (x1 + t, y1 + h * 0.25),
              (x1 + t * 0.55, cy + h * 0.25)], fill=dark, line=ln),
        poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], fill=vgrad(y0, y1, light, base, darken(base, 0.1)), line=ln),
        rect(x0 + 6, y0 + 4, w - 12, h * 0.3, h * 0.15, fill={"color": "#ffffff", "alpha": 0.3}),
    ]


def marker_shapes():
    """What a position marker looks like in the art tools (it hides itself in the game)."""
    return [circle(0, 0, 9, fill={"color": "#ff2bd6", "alpha": 0.35}, line=stroke("#ff2bd6", 2)),
            path("M -14 0 L 14 0 M 0 -14 L 0 14", line=stroke("#ff2bd6", 2))]
