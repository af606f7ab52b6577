"""vexlane.json: the sub-symbols inside the character figure and its pedestals that carry
a frame script of their own. The figure itself (perso.json) is drawn by the piece-graphics
issue; these parts are drawn in the figure's flat top-down style so that they can stand in
it: limbs and body parts in skin and shirt tones, the anchors, the shirt triangles, the
pedestals' discs and the highlight ring."""
import math

from core import STOP, ArtFile, circle, darken, ellipse, lighten, lin, path, poly, rad, stroke
import style as S

FILE = ArtFile("vexlane.json")

SKIN = ("#e0ac7e", "#f3cfa8", "#a8714a")
SHIRT = (S.SIDE1, S.SIDE1_LIGHT, S.SIDE1_DARK)


def limb(colours, rx, ry):
    base, light, dark = colours
    return [ellipse(1.5, 2.5, rx, ry, fill={"color": "#000000", "alpha": 0.25}),
            ellipse(0, 0, rx, ry, fill=rad(-rx * 0.3, -ry * 0.35, max(rx, ry) * 1.4, (0, light), (0.6, base), (1, dark)),
                    line=stroke(S.OUTLINE, 1.6))]


def socle(colours):
    base, light, dark = colours
    return [circle(0, 0, 24, fill=rad(-6, -8, 32, (0, light), (0.55, base), (1, dark)), line=stroke("#ffffff", 2.5)),
            circle(0, 0, 18, line=stroke("#ffffff", 1.5, 0.35)),
            ellipse(-6, -10, 10, 5, fill={"color": "#ffffff", "alpha": 0.4}),
            circle(0, 0, 25.5, line=stroke(S.OUTLINE, 1.5, 0.7))]


def build():
    parts = {
        "vexlane_fla:perso_55": limb(SKIN, 7, 7),            # hand
        "vexlane_fla:perso_56": limb(SKIN, 6, 9),            # forearm
        "vexlane_fla:perso_57": limb(SHIRT, 8, 10),          # sleeve
        "vexlane_fla:perso_58": limb(SKIN, 7, 11),           # leg
        "vexlane_fla:perso_59": limb(("#2a2f38", "#4a525e", "#14171c"), 7, 9),   # boot
        "vexlane_fla:perso_60": limb(SHIRT, 9, 12),          # short
        "vexlane_fla:perso_61": limb(("#ffffff", "#ffffff", "#c9d3de"), 5, 5),   # sock
        "vexlane_fla:perso_68": limb(SHIRT, 20, 15),         # chest
        "vexlane_fla:perso_72": limb(SHIRT, 17, 12),         # back
        "vexlane_fla:perso_74": limb(SKIN, 5, 5),            # neck
        "vexlane_fla:perso_75": limb(("#3b2a1e", "#6b4a33", "#20160f"), 15, 15),  # hair
        "vexlane_fla:perso_76": limb(SKIN, 4, 6),            # ear
        "vexlane_fla:perso_83": limb(("#ffffff", "#ffffff", "#c9d3de"), 9, 6),   # collar
    }
    for name, shapes in parts.items():
        FILE.sym(name, scripts=STOP).add(shapes)

    # The two halves of the body with the anchors the shirt triangles follow.
    anchor = FILE.sym("vexlane_fla:point_70", frames=2, scripts={1: ["nextFrame", "hide"], 2: ["stop"]})
    anchor.add([circle(0, 0, 3, fill="#ff2bd6")], frm=1, to=2)
    b1 = FILE.sym("vexlane_fla:perso_71", scripts=STOP)
    b1.add(limb(SHIRT, 20, 15), layer="body")
    for i, (x, y) in enumerate(((-16, -8), (16, -8), (-16, 10), (16, 10)), start=1):
        b1.add("vexlane_fla:point_70", name="a%d" % i, layer="a%d" % i, x=x, y=y)
    b2 = FILE.sym("vexlane_fla:perso_69", scripts=STOP)
    b2.add(limb(SHIRT, 17, 12), layer="body")
    for i, (x, y) in enumerate(((-13, -6), (13, -6), (-13, 8), (13, 8)), start=1):
        b2.add("vexlane_fla:point_70", name="b%d" % i, layer="b%d" % i, x=x, y=y)

    # The flat head with its face clip.
    face = FILE.sym("vexlane_fla:perso_73_Face", frames=15, scripts=STOP)
    hair = ["#2b1d14", "#6b4a2e", "#a8652f", "#d9b26a", "#1b1b1b"]
    for f in range(1, 16):
        c = hair[(f - 1) % 5]
        style = (f - 1) // 5
        shapes = [circle(0, 0, 13.5, fill=rad(-3, -4, 16, (0, c), (1, darken(c, 0.3))))]
        if style == 1:
            shapes.append(path("M -10 -5 C -4 -12 4 -12 10 -5", line=stroke(lighten(c, 0.3), 2.2, 0.8)))
        elif style == 2:
            shapes.append(ellipse(-3, -5, 6, 3.5, fill={"color": "#ffffff", "alpha": 0.25}))
        face.add(shapes, frm=f, to=f, layer="hair")
    head = FILE.sym("vexlane_fla:perso_73", scripts=STOP)
    head.add(limb(SKIN, 15, 15), layer="head")
    head.add("vexlane_fla:perso_73_Face", name="mcFace", layer="face")

    # The shirt triangles: a shirt picture on the unit triangle (0,0) (100,0) (0,100).
    for name, pts in (("vexlane_fla:t1_67", [(0, 0), (100, 0), (0, 100)]), ("vexlane_fla:t2_65", [(100, 0), (100, 100), (0, 100)])):
        t = FILE.sym(name, scripts=STOP)
        t.add([poly(pts, fill=lin(0, 0, 100, 100, (0, S.SIDE1_LIGHT), (1, S.SIDE1)), line=stroke(S.OUTLINE, 1.5, 0.6)),
               path("M 20 0 L 20 100 M 50 0 L 50 100 M 80 0 L 80 100", line=stroke("#ffffff", 5, 0.25))])
    tri = FILE.sym("vexlane_fla:triangles_63", scripts=STOP)
    tri.add("vexlane_fla:t1_67", layer="t1")
    tri.add("vexlane_fla:t2_65", layer="t2")

    # Pedestals, shadow and the highlight ring.
    FILE.sym("vexlane_fla:perso_socle_blue_87", scripts=STOP).add(socle((S.SIDE1, S.SIDE1_LIGHT, S.SIDE1_DARK)))
    FILE.sym("vexlane_fla:persdo_socle_red_89", scripts=STOP).add(socle((S.SIDE2, S.SIDE2_LIGHT, S.SIDE2_DARK)))
    FILE.sym("vexlane_fla:shadow_82", scripts=STOP).add(S.shadow_ellipse(3, 5, 28, 26, alpha=0.4))
    FILE.sym("vexlane_fla:hightlight_gfx_86", scripts=STOP).add(
        [circle(0, 0, 32, fill=rad(0, 0, 32, (0, "#fff27a", 0), (0.72, "#fff27a", 0), (0.86, "#fff27a", 0.45), (1, "#fff27a", 0))),
         circle(0, 0, 27, line=stroke("#fff27a", 3)), circle(0, 0, 27, line=stroke("#ffffff", 1.2, 0.8))])
