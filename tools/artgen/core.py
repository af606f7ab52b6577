"""Building blocks of the art generator: shapes, paints, text fields and symbols in the
art library's JSON form (assets/art/FORMAT.md), and a writer whose output is stable, so
that the checked-in files can be compared with a fresh run."""
import json
import math

# ---------------------------------------------------------------- numbers


def num(v):
    """Numbers as the files keep them: two decimals, whole numbers without a point."""
    if isinstance(v, bool) or not isinstance(v, (int, float)):
        return v
    r = round(float(v), 2)
    if r == 0:
        return 0
    return int(r) if r == int(r) else r


def clean(obj):
    if isinstance(obj, dict):
        return {k: clean(v) for k, v in obj.items()}
    if isinstance(obj, (list, tuple)):
        return [clean(v) for v in obj]
    return num(obj)


# ---------------------------------------------------------------- colours


def hex_rgb(c):
    c = c.lstrip("#")
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def rgb_hex(r, g, b):
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(v)))) for v in (r, g, b))


def mix(a, b, t):
    """The colour t of the way from a to b."""
    ra, rb = hex_rgb(a), hex_rgb(b)
    return rgb_hex(*(x + (y - x) * t for x, y in zip(ra, rb)))


def lighten(c, t):
    return mix(c, "#ffffff", t)


def darken(c, t):
    return mix(c, "#000000", t)


def col(c, alpha=1.0):
    return c if alpha >= 1 else {"color": c, "alpha": alpha}


# ---------------------------------------------------------------- paints


def lin(x0, y0, x1, y1, *stops):
    """A linear gradient; stops are (ratio, colour) or (ratio, colour, alpha)."""
    return {"linear": [x0, y0, x1, y1], "stops": [list(s) for s in stops]}


def vgrad(y0, y1, *colours):
    """Top-to-bottom gradient through the colours, evenly spread."""
    n = len(colours) - 1
    stops = []
    for i, c in enumerate(colours):
        if isinstance(c, tuple):
            stops.append((i / n, c[0], c[1]))
        else:
            stops.append((i / n, c))
    return lin(0, y0, 0, y1, *stops)


def rad(cx, cy, r, *stops, focal=None):
    p = {"radial": [cx, cy, r], "stops": [list(s) for s in stops]}
    if focal:
        p["focal"] = list(focal)
    return p


def stroke(colour, width, alpha=1.0):
    s = {"color": colour, "width": width}
    if alpha < 1:
        s["alpha"] = alpha
    return s


# ---------------------------------------------------------------- shapes


def _paint(d, fill, line):
    if fill is not None:
        d["fill"] = fill
    if line is not None:
        d["stroke"] = line
    return d


def rect(x, y, w, h, r=0, fill=None, line=None):
    d = {"type": "rect", "x": x, "y": y, "w": max(0, w), "h": max(0, h)}
    if r:
        d["radius"] = max(0, min(r, w / 2, h / 2))
    return _paint(d, fill, line)


def crect(cx, cy, w, h, r=0, fill=None, line=None):
    """A rectangle by its centre."""
    return rect(cx - w / 2, cy - h / 2, w, h, r, fill, line)


def circle(x, y, r, fill=None, line=None):
    return _paint({"type": "circle", "x": x, "y": y, "r": max(0, r)}, fill, line)


def ellipse(x, y, rx, ry, fill=None, line=None):
    return _paint({"type": "ellipse", "x": x, "y": y, "rx": max(0, rx), "ry": max(0, ry)}, fill, line)


def poly(points, fill=None, line=None):
    flat = []
    for p in points:
        flat.extend(p if isinstance(p, (tuple, list)) else [p])
    return _paint({"type": "polygon", "points": flat}, fill, line)


def path(d, fill=None, line=None):
    return _paint({"type": "path", "d": " ".join(str(num(t)) if isinstance(t, (int, float)) else t for t in d)
                   if isinstance(d, (list, tuple)) else d}, fill, line)


def fmt(*parts):
    """Path data from commands and numbers: fmt('M', 0, 0, 'L', 10, 0)."""
    return " ".join(str(num(p)) if isinstance(p, (int, float)) else p for p in parts)


def star_points(cx, cy, r1, r2, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        a = math.radians(rot + i * 180 / n)
        r = r1 if i % 2 == 0 else r2
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def rounded_poly_path(points, r):
    """A closed path through the points with corners rounded by r."""
    n = len(points)
    out = []
    for i in range(n):
        p0, p1, p2 = points[i - 1], points[i], points[(i + 1) % n]
        d0 = math.hypot(p1[0] - p0[0], p1[1] - p0[1]) or 1
        d2 = math.hypot(p2[0] - p1[0], p2[1] - p1[1]) or 1
        rr = min(r, d0 / 2, d2 / 2)
        a = (p1[0] + (p0[0] - p1[0]) * rr / d0, p1[1] + (p0[1] - p1[1]) * rr / d0)
        b = (p1[0] + (p2[0] - p1[0]) * rr / d2, p1[1] + (p2[1] - p1[1]) * rr / d2)
        out += ["M" if i == 0 else "L", a[0], a[1], "Q", p1[0], p1[1], b[0], b[1]]
    out.append("Z")
    return fmt(*out)


def arc_path(cx, cy, r, a0, a1, steps=None):
    """Points along an arc (degrees, clockwise on screen)."""
    steps = steps or max(2, int(abs(a1 - a0) / 6))
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


def transform_points(points, dx=0, dy=0, sx=1, sy=1, rot=0):
    c, s = math.cos(math.radians(rot)), math.sin(math.radians(rot))
    return [(dx + (x * sx) * c - (y * sy) * s, dy + (x * sx) * s + (y * sy) * c) for x, y in points]


# ---------------------------------------------------------------- text


def text(x, y, w, h, size, colour="#ffffff", align="center", bold=True, font="_sans", wrap=False, value="",
         input_field=False):
    t = {"x": x, "y": y, "w": w, "h": h, "font": font, "size": size, "color": colour, "align": align, "bold": bold}
    if wrap:
        t["wrap"] = True
    if input_field:
        t["input"] = True
    t["text"] = value
    return t


class Text:
    """A text field: a box, its font and how it aligns."""

    def __init__(self, **kw):
        self.box = text(**kw)


# ---------------------------------------------------------------- symbols


class Sym:
    """One symbol: frames, labels, scripts, variables and its layers (bottom first)."""

    def __init__(self, name, frames=1, labels=None, scripts=None, sprite=False, variables=None):
        self.name = name
        self.frames = frames
        self.labels = dict(labels or {})
        self.scripts = dict(scripts or {})
        self.sprite = sprite
        self.variables = variables
        self.layers = []  # [name, [spans], extra]
        self._count = 0

    def layer(self, name=None, **extra):
        self._count += 1
        lname = name or "l%d" % self._count
        for l in self.layers:
            if l[0] == lname:
                return l
        l = [lname, [], extra]
        self.layers.append(l)
        return l

    def add(self, content, name=None, frm=None, to=None, layer=None, keys=None, **state):
        """Places content on a layer: a list of shapes, a symbol's class name or a Text."""
        span = {}
        if frm is not None:
            span["from"] = frm
        if to is not None:
            span["to"] = to
        if name:
            span["name"] = name
        if isinstance(content, str):
            span["symbol"] = content
        elif isinstance(content, Text):
            span["text"] = content.box
        elif isinstance(content, dict) and "file" in content:
            span["bitmap"] = content
        else:
            span["shapes"] = list(content)
        for k, v in state.items():
            if v is not None:
                span[k] = v
        if keys:
            span["keys"] = keys
        l = self.layer(layer) if layer else self.layer()
        l[1].append(span)
        return span

    def shapes(self, *shapes, **kw):
        return self.add(list(shapes), **kw)

    def to_json(self):
        d = {}
        if self.sprite:
            d["base"] = "sprite"
        if self.frames != 1:
            d["frames"] = self.frames
        if self.labels:
            d["labels"] = dict(sorted(self.labels.items(), key=lambda kv: kv[1]))
        if self.variables:
            d["variables"] = self.variables
        if self.scripts:
            d["scripts"] = {str(k): v for k, v in sorted(self.scripts.items(), key=lambda kv: int(kv[0]))}
        layers = []
        for lname, spans, extra in self.layers:
            l = {"name": lname}
            l.update(extra)
            l["spans"] = spans
            layers.append(l)
        d["layers"] = layers
        return clean(d)


STOP = {1: ["stop"]}


class ArtFile:
    def __init__(self, name):
        self.name = name
        self.symbols = []

    def sym(self, name, **kw):
        if any(s.name == name for s in self.symbols):
            raise SystemExit("artgen: symbol %s written twice in %s" % (name, self.name))
        s = Sym(name, **kw)
        self.symbols.append(s)
        return s

    def dumps(self):
        """One span per line: readable diffs, files of a sensible length."""
        out = ['{"version": 1, "symbols": {']
        for i, s in enumerate(self.symbols):
            d = s.to_json()
            head = {k: v for k, v in d.items() if k != "layers"}
            out.append(" %s: {" % json.dumps(s.name))
            for k, v in head.items():
                out.append("  %s: %s," % (json.dumps(k), json.dumps(v, separators=(", ", ": "))))
            out.append('  "layers": [')
            for j, l in enumerate(d["layers"]):
                lhead = {k: v for k, v in l.items() if k != "spans"}
                out.append("   %s" % json.dumps(lhead)[:-1] + ', "spans": [')
                for k, sp in enumerate(l["spans"]):
                    out.append("    %s%s" % (json.dumps(sp, separators=(", ", ": ")), "," if k + 1 < len(l["spans"]) else ""))
                out.append("   ]}%s" % ("," if j + 1 < len(d["layers"]) else ""))
            out.append("  ]")
            out.append(" }%s" % ("," if i + 1 < len(self.symbols) else ""))
        out.append("}}")
        return "\n".join(out) + "\n"
