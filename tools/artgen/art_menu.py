"""menu.json: the menu and screen art. Buttons and their faces, the top strip and the tab
bar, icons, the thirteen card faces, message boxes, popups and screen panels, list slots,
the piece form, widgets and logos. Every screen symbol is drawn on the 640 x 960 design
with its origin where the code places it; list slots fit the
columns at x = -200, 0 and 200."""
import math

from core import (STOP, ArtFile, circle, crect, darken, ellipse, fmt, lighten, lin, mix, path, poly, rad, rect,
                  star_points, stroke, vgrad)
import icons
import style as S

FILE = ArtFile("menu.json")
MARK = "graf_menu_fla:Rep_40"        # a position marker: hides itself, the code reads where it stands
MARK_G = "graf_generic_fla:Rep_64"
NO_STOP = None


def build():
    markers()
    button_faces()
    buttons()
    icons_symbols()
    cards()
    top_bar()
    tab_bar()
    widgets()
    lists()
    piece_form()
    home()
    popups()
    screens()
    settings()
    logos()


def text(sym, name, field, layer=None, **kw):
    return sym.add(field, name=name, layer=layer or name, **kw)


# ---------------------------------------------------------------- markers


def markers():
    for name in (MARK, MARK_G):
        FILE.sym(name, scripts={1: ["hide", "stop"]}).add(S.marker_shapes())


# ---------------------------------------------------------------- button faces (the timeline parts of the buttons)

FACES = {
    # name: (colour, width, height)
    "graf_menu_fla:button_green_74": ("green", 300, 64),
    "graf_menu_fla:button_green2_shadow_5": ("green", 176, 48),
    "graf_menu_fla:button_green2_flat_22": ("green", 200, 56),
    "graf_menu_fla:button_all_colors_24": ("blue", 176, 48),
    "graf_menu_fla:button_all_colors_shadow_18": ("blue", 320, 88),
    # The finish button of a timed job: as wide as the hub's free-card block that holds one.
    "graf_menu_fla:button_gold_shadow_70": ("gold", 176, 56),
    "graf_menu_fla:button_grey_flat_25": ("grey", 150, 52),
    "graf_menu_fla:button_white_53": ("white", 220, 52),
    "graf_menu_fla:button_white_shadow_122": ("white", 220, 44),
    "graf_menu_fla:button_surface_28": ("navy", 260, 46),
    "graf_menu_fla:button_all_81": ("blue", 220, 52),
    "graf_generic_fla:button_all_colors_shadow_8": ("orange", 160, 56),
    "graf_generic_fla:button_green2_shadow_12": ("green", 260, 84),
    "graf_generic_fla:button_red_shadow_23": ("red", 200, 56),
}
S.BUTTON["white"] = ("#e9eef4", "#ffffff", "#9aa9ba")
S.BUTTON["navy"] = (S.NAVY_BOT, "#3a6aa0", S.NAVY_DEEP)


def button_faces():
    for name, (colour, w, h) in FACES.items():
        flat = "flat" in name
        FILE.sym(name, scripts=STOP).add(S.pill(0, 0, w, h, colour, shadow=not flat, lip=0 if flat else 5))
    FILE.sym("graf_menu_fla:shadow_52", scripts=STOP).add(S.shadow_rect(-100, -100, 200, 200, 24, dy=8, spread=10, alpha=0.4))
    # Invisible: the transparent surface that catches presses.
    FILE.sym("graf_menu_fla:button_invisible_55", scripts={1: [{"op": "alpha", "value": 0}]}).add(
        [rect(-32, -32, 64, 64, fill="#000000")])


def label_button(name, face, w, h, size, lines=1, colour=S.TEXT):
    s = FILE.sym(name)
    s.add(face, layer="face")
    text(s, "txtLabel", S.cfield(0, -2, w - 36, size, lines=lines, colour=colour, font=S.FONT_TITLE))
    return s


def buttons():
    label_button("Menu_TextButton", "graf_menu_fla:button_green_74", 300, 64, S.SIZE_BUTTON)
    label_button("Menu_TextButtonDoubleLine", "graf_menu_fla:button_all_colors_shadow_18", 320, 88, 22, lines=2)
    label_button("Menu_TextButtonFinish", "graf_menu_fla:button_gold_shadow_70", 176, 56, 24, colour=S.TEXT_DARK)
    label_button("Menu_TextButtonMini", "graf_menu_fla:button_all_colors_24", 176, 48, 20)
    label_button("Menu_TextButtonMiniGreen", "graf_menu_fla:button_green2_shadow_5", 176, 48, 20)

    sb = FILE.sym("GrafSimpleButton", frames=2, scripts=STOP)
    sb.add("graf_menu_fla:button_all_81", frm=1, to=1, layer="face")
    sb.add("graf_menu_fla:button_white_53", frm=2, to=2, layer="face")
    sb.add(S.cfield(0, -2, 196, 20, font=S.FONT_TITLE), name="txtTitle", layer="title", frm=1, to=1)
    sb.add(S.cfield(0, -2, 196, 20, font=S.FONT_TITLE, colour=S.TEXT_DARK), name="txtTitle", layer="title2", frm=2, to=2)
    st = FILE.sym("GrafSimpleText", frames=2, scripts=STOP)
    st.add([rect(-130, -22, 260, 44, 12, fill={"color": S.NAVY_DEEP, "alpha": 0.75}, line=S.stroke("#ffffff", 1.5, 0.25))],
           frm=1, to=1, layer="plate")
    st.add([rect(-130, -22, 260, 44, 12, fill=vgrad(-22, 22, S.GOLD_LIGHT, S.GOLD), line=S.stroke(S.OUTLINE, 2))],
           frm=2, to=2, layer="plate")
    st.add(S.cfield(0, -1, 244, 20), name="txtTitle", layer="title", frm=1, to=1)
    st.add(S.cfield(0, -1, 244, 20, colour=S.TEXT_DARK), name="txtTitle", layer="title2", frm=2, to=2)

    li = FILE.sym("MyCboListItem", frames=2, scripts=STOP)
    li.add([rect(-120, -22, 240, 44, 10, fill=vgrad(-22, 22, "#ffffff", "#dde5ee"), line=S.stroke(S.OUTLINE, 2))],
           frm=1, to=1, layer="plate")
    li.add([rect(-120, -22, 240, 44, 10, fill=vgrad(-22, 22, S.BLUE_LIGHT, S.BLUE), line=S.stroke(S.OUTLINE, 2)),
            poly([(92, -5), (108, -5), (100, 6)], fill="#ffffff")], frm=2, to=2, layer="plate")
    li.add(S.cfield(-10, -1, 196, 20, colour=S.TEXT_DARK), name="txtLabel", layer="label", frm=1, to=1)
    li.add(S.cfield(-10, -1, 196, 20), name="txtLabel", layer="label2", frm=2, to=2)

    go = FILE.sym("Button_Go_Label")
    go.add("graf_generic_fla:button_all_colors_shadow_8", layer="face")
    go.add(S.cfield(0, -2, 136, 24, font=S.FONT_TITLE), name="txLabel", layer="label")
    FILE.sym("Button_Go").add("Button_Go_Label", name="mcGo")

    inv = FILE.sym("Button_Invisible")
    inv.add("graf_menu_fla:button_invisible_55")

    def round_btn(name, colour, ic, size=15, **kw):
        # Face and lip together fill the square of a corner button (see S.CORNER_BUTTON).
        r, cy = S.CORNER_BUTTON
        FILE.sym(name).add(S.round_button(0, cy, r, colour) + icons.icon(ic, "#ffffff", 0, cy, size * r / 30, **kw))
    round_btn("MenuButton_Quit", "red", "cross", 14)
    round_btn("MenuButton_Ok", "green", "check", 16)
    round_btn("MenuButton_Help", "blue", "question", 15)
    round_btn("MenuButton_Info", "blue", "info", 15)
    round_btn("MenuButton_Mail", "blue", "mail", 15)

    fb = FILE.sym("FacebookButton")
    fb.add(S.pill(0, 0, 230, 58, "facebook") + [rect(-104, -20, 38, 38, 8, fill="#ffffff")] +
           icons.facebook_f("#3b5b9e", -85, 2, 17), layer="face")
    fb.add(S.Text(x=-58, y=-17, w=160, h=34, size=22, colour=S.TEXT, align="center", bold=True, font=S.FONT_BODY, wrap=False,
                  value="Facebook", input_field=False), layer="label")

    border = FILE.sym("SlidePanelBorder")
    border.add([rect(-50, -6, 100, 12, fill=vgrad(-6, 6, ("#ffffff", 0), ("#8cc6ff", 0.35), ("#ffffff", 0))),
                rect(-50, -1, 100, 2, fill={"color": "#cfe6ff", "alpha": 0.8})])
    marge = FILE.sym("MargeGraf")
    marge.add([rect(0, 0, 40, 40, fill={"color": "#ffffff", "alpha": 0})])

    wait = FILE.sym("WaitingGraf", frames=12, scripts={4: ["stopOffStage"]})
    for f in range(1, 13):
        dots = [circle(0, 0, 46, fill={"color": S.NAVY_DEEP, "alpha": 0.78}, line=S.stroke("#ffffff", 2, 0.25))]
        for k in range(12):
            a = math.radians(-90 + k * 30)
            age = (f - 1 - k) % 12
            dots.append(circle(30 * math.cos(a), 30 * math.sin(a), 6.5 - age * 0.3,
                               fill={"color": S.GOLD_LIGHT if age == 0 else "#ffffff", "alpha": max(0.15, 1 - age * 0.085)}))
        dots += icons.icon("ball", "#ffffff", 0, 0, 13, drop=False)
        wait.add(dots, frm=f, to=f, layer="spinner")

    trace = FILE.sym("ClientTrace")
    trace.add(S.panel(-300, -430, 600, 860, top="#16283f", bottom="#0c1829"), layer="panel")
    trace.add(S.Text(x=-284, y=-414, w=568, h=828, size=12, colour="#b9f5c8", align="left", bold=False, font="_typewriter",
                     wrap=True, value="", input_field=False), name="txtTrace", layer="trace")


# ---------------------------------------------------------------- icons shared by the screens


def icons_symbols():
    FILE.sym("GoldIcon").add(S.coin(0, 0, 20))
    FILE.sym("XPIcon").add(S.xp_star(0, 0, 22))
    cup = FILE.sym("TrophyIcon_Cup")
    cup.add(S.trophy(0, 0, 18))
    FILE.sym("TrophyIcon").add("TrophyIcon_Cup", name="mcCup")


# ---------------------------------------------------------------- cards

CARD_W, CARD_H = 90, 120
CARD_FACES = [
    # label, frame colour, icon, corner letter
    ("Back", None, None, None),
    ("AF", S.ATTRIBUTE["Force"], "fist", "F"),
    ("AS", S.ATTRIBUTE["Speed"], "bolt", "S"),
    ("AV", S.ATTRIBUTE["Vitality"], "heart", "V"),
    ("PA", S.CATEGORY["A"], "person", "A"),
    ("PB", S.CATEGORY["B"], "person", "B"),
    ("PC", S.CATEGORY["C"], "person", "C"),
    ("BA", (S.RED, S.RED_LIGHT, S.RED_DARK), "aim", None),
    ("BV", (S.GREEN, S.GREEN_LIGHT, S.GREEN_DARK), "medic", None),
    ("SA", S.CATEGORY["A"], "shirt", "A"),
    ("SB", S.CATEGORY["B"], "shirt", "B"),
    ("SC", S.CATEGORY["C"], "shirt", "C"),
    ("Gold_A", (S.GOLD, S.GOLD_LIGHT, S.GOLD_DARK), "coins", None),
]


def card_body(colours):
    base, light, dark = colours
    x, y, w, h = -CARD_W / 2, -CARD_H / 2, CARD_W, CARD_H
    return [rect(x, y + 3, w, h, 11, fill=dark, line=S.stroke(S.OUTLINE, 2.5)),
            rect(x, y, w, h, 11, fill=vgrad(y, y + h, light, base, darken(base, 0.15)), line=S.stroke(S.OUTLINE, 2.5)),
            rect(x + 7, y + 7, w - 14, h - 30, 7, fill=vgrad(y, y + h, S.CREAM, S.CREAM_DARK), line=S.stroke(darken(base, 0.3), 1.5)),
            rect(x + 7, y + 7, w - 14, h - 30, 7, fill=rad(0, -12, 46, (0, "#ffffff", 0.6), (1, "#ffffff", 0)))]


def card_art(code, colours, ic, letter):
    if code == "Back":
        x, y = -CARD_W / 2, -CARD_H / 2
        out = [rect(x, y + 3, CARD_W, CARD_H, 11, fill=S.NAVY_DEEP, line=S.stroke(S.OUTLINE, 2.5)),
               rect(x, y, CARD_W, CARD_H, 11, fill=vgrad(y, y + CARD_H, "#3c6ea6", S.NAVY_BOT), line=S.stroke(S.OUTLINE, 2.5)),
               rect(x + 6, y + 6, CARD_W - 12, CARD_H - 12, 8, line=S.stroke(S.GOLD, 2, 0.9))]
        for i in range(-3, 4):
            out.append(path(fmt("M", -39, i * 16 - 40, "L", 39, i * 16 + 40), line=S.stroke("#ffffff", 1, 0.06)))
        out += S.badge_circle(0, 0, 24, "gold") + icons.icon("question", S.TEXT_DARK, 0, 0, 13, drop=False)
        return out
    out = card_body(colours)
    base, light, dark = colours
    cy = -12
    if ic == "coins":
        out += S.coin(-14, cy + 8, 14) + S.coin(12, cy + 2, 14) + S.coin(-2, cy - 12, 14)
    elif ic == "aim":
        out += [circle(0, cy, 22, fill=rad(0, cy, 22, (0, lighten(base, 0.5)), (1, base)), line=S.stroke(S.OUTLINE, 2)),
                circle(0, cy, 13, line=S.stroke("#ffffff", 3)),
                path(fmt("M", 0, cy - 20, "L", 0, cy - 8, "M", 0, cy + 8, "L", 0, cy + 20, "M", -20, cy, "L", -8, cy, "M", 8, cy,
                         "L", 20, cy), line=S.stroke("#ffffff", 3)), circle(0, cy, 3, fill="#ffffff")]
    else:
        out += [circle(0, cy, 25, fill=rad(-6, cy - 8, 30, (0, light), (1, base)), line=S.stroke(S.OUTLINE, 2))]
        if ic == "person":
            out += icons.icon("person", "#ffffff", 0, cy + 3, 17)
        else:
            out += icons.icon(ic, "#ffffff", 0, cy + 1, 15)
    # The bottom band carries the card's kind; the corner its letter.
    if letter:
        out += [circle(-31, -46, 11, fill=vgrad(-57, -35, light, base), line=S.stroke(S.OUTLINE, 1.5))]
    out += [rect(-38, 37, 76, 16, 6, fill={"color": darken(base, 0.25), "alpha": 0.9})]
    rarity = {"PB": 2, "BV": 2, "SA": 2, "PC": 3, "SB": 3}.get(code, 1)
    for i in range(rarity):
        cx = (i - (rarity - 1) / 2) * 14
        out.append(poly(star_points(cx, 45, 6, 2.7), fill=S.GOLD_LIGHT, line=S.stroke(S.OUTLINE, 1)))
    return out


def cards():
    FILE.sym("CardShadow", scripts=STOP).add([rect(-CARD_W / 2, -CARD_H / 2, CARD_W, CARD_H + 3, 11,
                                                    fill={"color": "#0a1424", "alpha": 0.62})])
    gfx = FILE.sym("graf_menu_fla:CardGraf_gfx_170", scripts=STOP)
    gfx.add([path(fmt("M", -38, -58, "L", -6, -58, "L", -40, -20, "L", -40, -52, "Q", -40, -58, -38, -58, "Z"),
                  fill={"color": "#ffffff", "alpha": 0.28})])
    bg = FILE.sym("CardGraf_BG")
    bg.add([rect(-CARD_W / 2 - 6, -CARD_H / 2 - 6, CARD_W + 12, CARD_H + 15, 15, fill={"color": "#000000", "alpha": 0.12})])
    c = FILE.sym("CardGraf", frames=len(CARD_FACES), labels={f[0]: i for i, f in enumerate(CARD_FACES, start=1)}, scripts=STOP)
    c.add("CardGraf_BG", name="mcBG", layer="bg")
    for i, (code, colours, ic, letter) in enumerate(CARD_FACES, start=1):
        c.add(card_art(code, colours, ic, letter), frm=i, to=i, layer="face")
        if letter:
            c.add(S.Text(x=-42, y=-57, w=22, h=20, size=13, colour=S.TEXT, align="center", bold=True, font=S.FONT_TITLE,
                         wrap=False, value=letter, input_field=False), frm=i, to=i, layer="letter")
    c.add("graf_menu_fla:CardGraf_gfx_170", layer="gloss")
    c.add(S.cfield(0, 24, 80, 20, colour=S.TEXT_DARK, font=S.FONT_TITLE), name="txtGold", layer="gold")
    c.add(S.cfield(0, 44, 76, 12), name="txtValue", layer="value")
    c.add("CardShadow", name="mcFG", layer="shadow")


# ---------------------------------------------------------------- top strip


def top_bar():
    # Level and experience: the level star, the bar (its fill shows through mcMask, which
    # the code scales from 0 to 1 along x) and the experience text over the bar.
    fill = FILE.sym("LevelXPGraf_Fill")
    fill.add([rect(0, -10, 172, 20, 10, fill=vgrad(-10, 10, "#b6ecff", "#3fb4ff", "#1f7fd6")),
              rect(6, -8, 160, 6, 3, fill={"color": "#ffffff", "alpha": 0.45})])
    mask = FILE.sym("LevelXPGraf_Mask")
    mask.add([rect(0, -12, 172, 24, fill="#000000")])
    xp = FILE.sym("LevelXPGraf")
    xp.add([rect(14, -14, 190, 28, 14, fill=vgrad(-14, 14, "#07111e", "#15263d"), line=S.stroke(S.OUTLINE, S.STROKE))], layer="track")
    xp.layer("mask", mask=True)
    xp.add("LevelXPGraf_Mask", name="mcMask", layer="mask", x=28)
    xp.layer("fill", maskedBy="mask")
    xp.add("LevelXPGraf_Fill", layer="fill", x=28)
    text(xp, "txtXP", S.cfield(114, 0, 170, 15, colour=S.TEXT))
    xp.add(S.xp_star(0, 0, 28), layer="star")
    text(xp, "txtLevel", S.cfield(0, 2, 36, 18, colour=S.TEXT_DARK, font=S.FONT_TITLE, value="1"))

    gold = FILE.sym("GoldGraf")
    gold.add([rect(-6, -16, 158, 32, 16, fill=vgrad(-16, 16, "#07111e", "#15263d"), line=S.stroke(S.OUTLINE, S.STROKE)),
              rect(140, -11, 22, 22, 11, fill=vgrad(-11, 11, S.GREEN_LIGHT, S.GREEN), line=S.stroke(S.OUTLINE, 2))] +
             icons.plus("#ffffff", 151, 0, 7), layer="plate")
    gold.add("GoldIcon", name="mcIcon", layer="icon", scale=0.95)
    text(gold, "txtGold", S.field(22, -14, 116, 20, colour=S.TEXT_GOLD, align="center", font=S.FONT_TITLE, value="0"))

    home = FILE.sym("TopBarGraf_Home")
    home.add(icons.icon("ball", "#ffffff", -30, 0, 11), layer="ball")
    home.add(S.Text(x=-16, y=-14, w=70, h=28, size=19, colour=S.TEXT_GOLD, align="left", bold=True, font=S.FONT_TITLE, wrap=False,
                    value="BROBS", input_field=False), layer="word")

    # The bar and its shadow are children of their own: the bar takes the presses over it,
    # the shadow (which the top bar makes ignore the mouse) lets them through to what it
    # darkens below the bar.
    strip = FILE.sym("TopBarStrip")
    strip.add([rect(-420, -20, 840, 100, fill=vgrad(-20, 80, "#2c5b91", "#17345a")),
               rect(-420, 76, 840, 4, fill={"color": S.OUTLINE, "alpha": 1}),
               rect(-420, 4, 840, 2, fill={"color": "#ffffff", "alpha": 0.12})])
    shadow = FILE.sym("TopBarShadow")
    shadow.add([rect(-420, 80, 840, 14, fill=vgrad(80, 94, ("#000000", 0.35), ("#000000", 0)))])
    tb = FILE.sym("TopBarGraf")
    tb.add("TopBarShadow", name="mcShadow", layer="shadow")
    tb.add("TopBarStrip", name="mcStrip", layer="strip")
    tb.add("TopBarGraf_Home", name="mcButtonHome", layer="home", y=40)
    tb.add("LevelXPGraf", name="mcXP", layer="xp", x=-272, y=40)
    tb.add("GoldGraf", name="mcGold", layer="gold", x=142, y=40)


# ---------------------------------------------------------------- tab bar


TAB_SMALL, TAB_BIG, TAB_H = 112, 176, 96


def tab_shape(w, selected, first, last):
    h = TAB_H + (14 if selected else 0)
    y0 = -TAB_H / 2 - (14 if selected else 0)
    x0 = -w / 2
    r = 20
    rl = r if (first or selected) else 2
    rr = r if (last or selected) else 2
    # The tab stands on the screen's bottom edge: its face ends there, and its outline runs
    # round the top and down the sides to just above the edge, so that nothing of the tab
    # lies below the screen.
    y1 = y0 + h
    edge = y1 - S.STROKE / 2
    face = path(fmt("M", x0 + rl, y0, "L", x0 + w - rr, y0, "Q", x0 + w, y0, x0 + w, y0 + rr, "L", x0 + w, y1, "L", x0, y1,
                    "L", x0, y0 + rl, "Q", x0, y0, x0 + rl, y0, "Z"),
                fill=vgrad(y0, y1, "#4f9be8", "#2a6bb8", "#1d4f8c") if selected else vgrad(y0, y1, "#254a77", "#16304f"))
    rim = path(fmt("M", x0, edge, "L", x0, y0 + rl, "Q", x0, y0, x0 + rl, y0, "L", x0 + w - rr, y0, "Q", x0 + w, y0, x0 + w,
                   y0 + rr, "L", x0 + w, edge), line=S.stroke(S.OUTLINE, S.STROKE))
    out = [face, rim]
    if selected:
        out.append(rect(x0 + 10, y0 + 4, w - 20, 4, 2, fill={"color": S.GOLD_LIGHT, "alpha": 0.9}))
    else:
        out.append(rect(x0 + 8, y0 + 3, w - 16, 2, 1, fill={"color": "#ffffff", "alpha": 0.12}))
    return out


def tab_bar():
    back = FILE.sym("LowBar_TabBack", frames=6, scripts=STOP)
    for f in range(1, 7):
        selected = f % 2 == 0
        first, last = f in (1, 2), f in (5, 6)
        back.add(tab_shape(TAB_BIG if selected else TAB_SMALL, selected, first, last), frm=f, to=f, layer="tab")
    ic = FILE.sym("LowBar_Icons", frames=5, scripts=STOP)
    art = {
        1: S.shadow_circle(0, 0, 24, dy=3, spread=4) + [circle(0, 0, 25, fill=vgrad(-25, 25, S.GOLD_LIGHT, S.GOLD_DARK),
                                                           line=S.stroke(S.OUTLINE, 2.5))] + icons.icon("bag", "#ffffff", 0, 1, 14),
        2: S.shadow_circle(0, 0, 24, dy=3, spread=4) + [circle(0, 0, 25, fill=vgrad(-25, 25, S.PURPLE_LIGHT, S.PURPLE_DARK),
                                                           line=S.stroke(S.OUTLINE, 2.5))] + icons.icon("cards", "#ffffff", 0, 0, 15),
        3: S.shadow_circle(0, 0, 28, dy=3, spread=4) + [circle(0, 0, 29, fill=vgrad(-29, 29, S.GREEN_LIGHT, S.GREEN_DARK),
                                                           line=S.stroke(S.OUTLINE, 2.5))] + icons.icon("house", "#ffffff", 0, -1, 17),
        4: S.shadow_circle(0, 0, 24, dy=3, spread=4) + [circle(0, 0, 25, fill=vgrad(-25, 25, "#5fc96a", S.GRASS_DARK),
                                                           line=S.stroke(S.OUTLINE, 2.5)),
                                                    path("M -25 2 L 25 2", line=S.stroke("#ffffff", 1.5, 0.6)),
                                                    circle(0, 2, 7, line=S.stroke("#ffffff", 1.5, 0.6))],
        5: S.shadow_circle(0, 0, 24, dy=3, spread=4) + [circle(0, 0, 25, fill=vgrad(-25, 25, S.RED_LIGHT, S.RED_DARK),
                                                           line=S.stroke(S.OUTLINE, 2.5))] + icons.icon("shirt", "#ffffff", 0, 1, 15),
    }
    for f, shapes in art.items():
        ic.add(shapes, frm=f, to=f, layer="icon")
    team = FILE.sym("LowBar_Icons_Team")
    for n, (x, y) in ((1, (0, -4)), (2, (-12, 8)), (3, (12, 8))):
        team.add(MARK, name="mcPerso%d" % n, layer="p%d" % n, x=x, y=y)
    ic.add("LowBar_Icons_Team", name="mcGraf", layer="team")

    b = FILE.sym("graf_menu_fla:LowBar_Button_80", scripts=STOP)
    b.add("LowBar_TabBack", name="mcButton", layer="back")
    b.add("LowBar_Icons", name="mcIcon", layer="icon")
    b.add(MARK, name="mcTitle", layer="title", y=32)

    shadow = FILE.sym("LowBarGraf2_Shadow")
    shadow.add([rect(-324, -118, 648, 22, fill=vgrad(-118, -96, ("#000000", 0), ("#000000", 0.45))),
                rect(-324, -97, 648, 130, fill=vgrad(-97, 30, "#0e213a", "#07111e")),
                rect(-324, -97, 648, 2, fill={"color": "#ffffff", "alpha": 0.15})])
    lb = FILE.sym("LowBarGraf2", scripts=STOP)
    lb.add("LowBarGraf2_Shadow", name="mcShadow", layer="shadow")
    left = -312
    for i in range(1, 6):
        w = TAB_BIG if i == 3 else TAB_SMALL
        lb.add("graf_menu_fla:LowBar_Button_80", name="mcButton%d" % i, layer="b%d" % i, x=left + w / 2, y=-TAB_H / 2)
        left += w

    title = FILE.sym("LowBar_Title")
    title.add([rect(-80, -15, 160, 30, 15, fill={"color": S.NAVY_DEEP, "alpha": 0.85}, line=S.stroke(S.GOLD, 1.5, 0.8))],
              layer="plate")
    text(title, "txtLabel", S.cfield(0, -1, 150, 16, colour=S.TEXT_GOLD))



# ---------------------------------------------------------------- widgets: countdown, speed-up, cost bar, attribute bars


def attribute_bar(name, colours):
    """Frame n + 1 shows the value n of 10: ten pips that light one by one."""
    s = FILE.sym(name, frames=11, scripts=STOP)
    base, light, dark = colours
    for f in range(1, 12):
        out = [rect(-42, -8, 84, 16, 8, fill=vgrad(-8, 8, "#07111e", "#1a2c44"), line=S.stroke(S.OUTLINE, 2))]
        for k in range(10):
            x = -37 + k * 7.6
            on = k < f - 1
            out.append(rect(x, -4.5, 6, 9, 2, fill=vgrad(-4.5, 4.5, light, base) if on else {"color": "#ffffff", "alpha": 0.07}))
        s.add(out, frm=f, to=f, layer="pips")
    return s


def widgets():
    for name, attr in (("graf_menu_fla:AttributeBar_Force_91", "Force"), ("graf_menu_fla:AttributeBar_Speed_92", "Speed"),
                       ("graf_menu_fla:AttributeBar_Resistance_93", "Vitality")):
        attribute_bar(name, S.ATTRIBUTE[attr])

    # The clock: a face whose arrow the countdown turns, and a refresh look for the shop.
    arrow = FILE.sym("Clock_Arrow")
    arrow.add([rect(-1.8, -11, 3.6, 13, 1.8, fill=S.TEXT_DARK), circle(0, 0, 2.6, fill=S.RED)])
    clock = FILE.sym("graf_menu_fla:Clock_98", frames=2, labels={"Refresh": 2}, scripts=STOP)
    clock.add([circle(0, 1.5, 16, fill=S.NAVY_DEEP, line=S.stroke(S.OUTLINE, 2)),
               circle(0, 0, 16, fill=rad(-4, -5, 20, (0, "#ffffff"), (1, "#d8e2ec")), line=S.stroke(S.OUTLINE, 2.5))] +
              [circle(12 * math.cos(math.radians(a)), 12 * math.sin(math.radians(a)), 1.4, fill=S.GREY_DARK) for a in range(0, 360, 90)],
              frm=1, to=1, layer="face")
    clock.add([circle(0, 0, 16, fill=rad(-4, -5, 20, (0, S.GREEN_LIGHT), (1, S.GREEN)), line=S.stroke(S.OUTLINE, 2.5))] +
              icons.icon("refresh", "#ffffff", 0, 0, 11, drop=False), frm=2, to=2, layer="face")
    clock.add("Clock_Arrow", name="mcArrow", layer="arrow", frm=1, to=2)
    cbar = FILE.sym("CountdownGraf_Bar")
    cbar.add([rect(-52, 14, 118, 4, 2, fill={"color": "#ffffff", "alpha": 0.25})])
    cd = FILE.sym("CountdownGraf")
    cd.add([rect(-72, -19, 150, 38, 19, fill=vgrad(-19, 19, ("#07111e", 0.92), ("#17304e", 0.92)), line=S.stroke(S.OUTLINE, 2.5))],
           layer="plate")
    cd.add("CountdownGraf_Bar", name="mcBar", layer="bar", alpha=0)
    cd.add("graf_menu_fla:Clock_98", name="mcClock", layer="clock", x=-52)
    text(cd, "txtTime", S.cfield(14, 0, 112, 18, colour=S.TEXT))

    sp = FILE.sym("SpeedUpGraf", frames=2, scripts=STOP)
    sp.add(S.pill(0, 46, 132, 38, "gold") + icons.icon("bolt", S.TEXT_DARK, -44, 44, 11, drop=False) + S.coin(44, 44, 11),
           frm=1, to=1, layer="face")
    sp.add(S.pill(0, 46, 132, 38, "green") + [rect(-22, 31, 22, 29, 4, fill=vgrad(31, 60, S.GREEN_LIGHT, S.GREEN), line=S.stroke(S.OUTLINE, 1.5))] +
           icons.icon("medic", "#ffffff", -11, 45, 7, drop=False) + icons.icon("check", "#ffffff", 22, 44, 10), frm=2, to=2, layer="face")
    text(sp, "txtCost", S.cfield(-2, 44, 66, 18, colour=S.TEXT_DARK, font=S.FONT_TITLE), frm=1, to=2)

    fill = FILE.sym("CostBar_Fill")
    fill.add([rect(0, -8, 120, 16, 8, fill=vgrad(-8, 8, S.GOLD_LIGHT, S.GOLD, S.GOLD_DARK)),
              rect(5, -6, 110, 5, 2.5, fill={"color": "#ffffff", "alpha": 0.5})])
    anim = FILE.sym("graf_menu_fla:CostBar_Anim_141", frames=10, scripts=STOP)
    anim.add("CostBar_Fill", name="mcBar", layer="fill", frm=1, to=10, x=-60, scaleX=0.14,
             keys=[{"frame": f, "scaleX": f / 10} for f in range(2, 11)])
    cb = FILE.sym("CostBarGraf", frames=2, scripts=STOP)
    cb.add([rect(-66, -14, 132, 28, 14, fill=vgrad(-14, 14, "#07111e", "#1a2c44"), line=S.stroke(S.OUTLINE, 2.5))], layer="track",
           frm=1, to=1)
    cb.add([rect(-66, -14, 132, 28, 14, fill=vgrad(-14, 14, S.GREEN_LIGHT, S.GREEN, S.GREEN_DARK), line=S.stroke(S.OUTLINE, 2.5)),
            rect(-58, -11, 116, 8, 4, fill={"color": "#ffffff", "alpha": 0.4})], layer="track", frm=2, to=2)
    cb.add("graf_menu_fla:CostBar_Anim_141", name="mcBar", layer="bar", frm=1, to=1)
    cb.add(S.cfield(0, 0, 120, 17, colour=S.TEXT, font=S.FONT_TITLE), name="txtCost", layer="cost", frm=1, to=2)


# ---------------------------------------------------------------- lists


def slot_body(w, h, top=S.SLATE_TOP, bottom=S.SLATE_BOT):
    return S.slot(-w / 2, -h / 2, w, h, 16, top, bottom)


def lists():
    lt = FILE.sym("ListTitle")
    lt.add([rect(-300, -4, 600, 12, fill=vgrad(-4, 8, ("#000000", 0.3), ("#000000", 0))),
            path(fmt("M", -286, -24, "L", 286, -24, "L", 300, 0, "L", 286, 24, "L", -286, 24, "L", -300, 0, "Z"),
                 fill=vgrad(-24, 24, "#2a568a", "#173459"), line=S.stroke(S.OUTLINE, S.STROKE)),
            path(fmt("M", -280, -19, "L", 280, -19), line=S.stroke("#ffffff", 1.5, 0.2)),
            poly([(-262, 0), (-252, -8), (-242, 0), (-252, 8)], fill=S.GOLD),
            poly([(262, 0), (252, -8), (242, 0), (252, 8)], fill=S.GOLD)], layer="band")
    text(lt, "txtListTitle", S.cfield(0, -1, 470, 24, colour=S.TEXT_GOLD, font=S.FONT_TITLE))

    # The notice where a list is empty; the code shows its frame 4.
    bg = FILE.sym("RecruitNoPlayerYet_BG", frames=4, scripts=STOP)
    for f in range(1, 5):
        tone = [S.SLATE_BOT, S.NAVY_BOT, S.NAVY_DEEP, S.NAVY_BOT][f - 1]
        dash = []
        if f == 4:
            for i in range(27):
                x = -270 + i * 20
                dash += [rect(x, -58, 11, 3, 1.5, fill={"color": "#ffffff", "alpha": 0.35}),
                         rect(x, 55, 11, 3, 1.5, fill={"color": "#ffffff", "alpha": 0.35})]
        bg.add([rect(-280, -62, 560, 124, 18, fill={"color": tone, "alpha": 0.8}, line=S.stroke(S.OUTLINE, 2.5))] + dash,
               frm=f, to=f, layer="bg")
    rn = FILE.sym("RecruitNoPlayerYet")
    rn.add("RecruitNoPlayerYet_BG", name="mcBG", layer="bg")
    text(rn, "txtNoPlayerYet", S.cfield(0, 0, 500, 22, colour=S.TEXT_DIM, lines=3))

    gfx = FILE.sym("graf_menu_fla:slot_gfx_103", scripts=STOP)
    gfx.add(slot_body(188, 250))

    # A recruitment offer: the piece form at the top, its card price and its time below.
    rs = FILE.sym("RecruitSlot", frames=2, labels={"Locked": 2}, scripts=STOP)
    rs.add("graf_menu_fla:slot_gfx_103", layer="body")
    rs.add(S.well(-84, 34, 168, 84, 12), layer="well", frm=1, to=1)
    rs.add(MARK, name="mcForm", layer="form", y=-48)
    rs.add(MARK, name="mcCost", layer="cost", y=56)
    rs.add(MARK, name="mcTime", layer="time", y=96)
    rs.add([rect(-94, -125, 188, 250, 16, fill={"color": "#0a1424", "alpha": 0.55})] + S.badge_circle(0, 40, 26, "grey") +
           icons.icon("lock", "#ffffff", 0, 40, 14), frm=2, to=2, layer="lock")
    text(rs, "txtInfo", S.cfield(0, 92, 172, 17, colour=S.TEXT_GOLD, lines=2), frm=1, to=2)

    # A shirt: the figure, and by frame a lock, a gold price or a card price.
    ss = FILE.sym("ShirtSlot", frames=4, labels={"Locked": 2, "Gold": 3, "Card": 4}, scripts=STOP)
    ss.add(slot_body(188, 196), layer="body")
    ss.add([ellipse(0, 8, 62, 18, fill={"color": "#000000", "alpha": 0.25})], layer="floor")
    ss.add(MARK, name="mcShirt", layer="shirt", y=-18)
    ss.add(MARK, name="mcCard", layer="card", x=-56, y=64)
    ss.add(MARK, name="mcCost", layer="cost", y=68)
    ss.add(MARK, name="mcButton", layer="button", y=68)
    ss.add([rect(-94, -98, 188, 196, 16, fill={"color": "#0a1424", "alpha": 0.5})] + S.badge_circle(0, -18, 24, "grey") +
           icons.icon("lock", "#ffffff", 0, -18, 13), frm=2, to=2, layer="lock")
    ss.add([rect(-62, 52, 124, 32, 16, fill=vgrad(52, 84, "#07111e", "#1a2c44"), line=S.stroke(S.OUTLINE, 2.5))] + S.coin(-44, 68, 13),
           frm=3, to=3, layer="price")
    text(ss, "txtGold", S.cfield(12, 67, 92, 20, colour=S.TEXT_GOLD, font=S.FONT_TITLE), frm=1, to=4)
    text(ss, "txtInfo", S.cfield(0, 68, 170, 16, colour=S.TEXT_GOLD, lines=2), frm=1, to=4)

    # A shop good: its name, its picture and a price plate.
    si = FILE.sym("ShopItem", scripts=STOP)
    si.add(slot_body(188, 236), layer="body")
    si.add([rect(-86, -112, 172, 44, 12, fill={"color": S.NAVY_DEEP, "alpha": 0.6})], layer="titleplate")
    text(si, "txtTitle", S.cfield(0, -90, 166, 15, colour=S.TEXT, lines=2))
    si.add([circle(0, 0, 64, fill=rad(0, 0, 64, (0, "#ffffff", 0.22), (1, "#ffffff", 0)))], layer="glow")
    si.add(MARK, name="mcCard", layer="card", y=0, scale=1.0)
    si.add(S.pill(0, 92, 150, 40, "green") + S.coin(-52, 90, 13), layer="price")
    text(si, "txtGold", S.cfield(14, 90, 96, 21, colour=S.TEXT, font=S.FONT_TITLE))
    si.add(MARK, name="mcCountDown", layer="countdown", y=52)

    cm = FILE.sym("CardManagerSlot", frames=2, labels={"Locked": 2}, scripts=STOP)
    cm.add(slot_body(188, 204), layer="body")
    cm.add([rect(-86, -98, 172, 36, 10, fill={"color": S.NAVY_DEEP, "alpha": 0.6})], layer="titleplate")
    text(cm, "txtTitle", S.cfield(0, -80, 168, 14, colour=S.TEXT, lines=2), frm=1, to=2)
    cm.add(MARK, name="mcCost", layer="cost", y=82)
    cm.add([rect(30, 60, 56, 32, 16, fill=vgrad(60, 92, S.GOLD_LIGHT, S.GOLD), line=S.stroke(S.OUTLINE, 2.5))], frm=1, to=1,
           layer="count")
    text(cm, "txtNb", S.cfield(58, 75, 52, 18, colour=S.TEXT_DARK, font=S.FONT_TITLE), frm=1, to=2)
    cm.add([rect(-84, 64, 168, 32, 10, fill={"color": S.NAVY_DEEP, "alpha": 0.85})] + icons.icon("lock", S.TEXT_GOLD, -70, 80, 8, drop=False),
           frm=2, to=2, layer="lock")
    text(cm, "txtLocked", S.cfield(8, 80, 146, 15, colour=S.TEXT_GOLD), frm=1, to=2)

    # The team preview: the half pitch on which the three team forms stand.
    tp = FILE.sym("TeamPreviewGraf")
    field = FILE.sym("TeamPreviewGraf_Field")
    field.add([rect(-300, -176, 600, 352, 22, fill=S.GRASS_DARK)])
    tp.add(S.shadow_rect(-306, -182, 612, 364, 24), layer="shadow")
    tp.add("TeamPreviewGraf_Field", name="mcField", layer="field", y=0)
    tp.add([rect(-306, -182, 612, 364, 24, line=S.stroke(S.OUTLINE, S.STROKE))], layer="frame")
    for n, (x, y) in ((1, (0, 60)), (2, (-79, -5)), (3, (79, -5))):
        btn = S.round_button(0, 0, 20, "gold", lip=3) + icons.icon("refresh", S.TEXT_DARK, 0, 0, 11, drop=False)
        sym = FILE.sym("TeamPreviewGraf_Swap%d" % n)
        sym.add(btn)
        tp.add("TeamPreviewGraf_Swap%d" % n, name="btSwap%d" % n, layer="swap%d" % n, x=x, y=y)

    over = FILE.sym("PersoFormOverGraf", scripts=STOP)
    over.add([rect(-102, -78, 204, 156, 22, fill={"color": "#fff27a", "alpha": 0.18}),
              rect(-99, -75, 198, 150, 20, line=S.stroke(S.GOLD_LIGHT, 4)),
              rect(-99, -75, 198, 150, 20, line=S.stroke("#ffffff", 1.5, 0.8)),
              path(fmt("M", -26, 75, "L", 26, 75, "L", 0, 92, "Z"), fill=S.GOLD_LIGHT, line=S.stroke(S.OUTLINE, 1.5))], layer="frame")
    over.add(MARK, name="mcButton", layer="button", y=112)


# ---------------------------------------------------------------- the piece form

FORM_W, FORM_H = 184, 140
STATUS = [("Force", "fist", S.ATTRIBUTE["Force"]), ("Speed", "bolt", S.ATTRIBUTE["Speed"]),
          ("Vitality", "heart", S.ATTRIBUTE["Vitality"]), ("injury", "medic", (S.RED, S.RED_LIGHT, S.RED_DARK)),
          ("recruit", "recruit", (S.PURPLE, S.PURPLE_LIGHT, S.PURPLE_DARK)), ("active", "check", (S.GREEN, S.GREEN_LIGHT, S.GREEN_DARK))]


def status_badge(name, with_active, r=17):
    """One frame per job kind, labelled with the trained attribute or the status."""
    kinds = STATUS if with_active else STATUS[:5]
    s = FILE.sym(name, frames=len(kinds), labels={k[0]: i for i, k in enumerate(kinds, start=1)}, scripts=STOP)
    for i, (label, ic, colours) in enumerate(kinds, start=1):
        s.add(S.badge_circle(0, 0, r, colours, shadow=True) + icons.icon(ic, "#ffffff", 0, 0, r * 0.55), frm=i, to=i, layer="badge")
    return s


def piece_form():
    # Frame 1: a squad piece in the menus (the player's colour); frames 2 and 3: a piece of
    # side 1 or side 2 on the pitch (the match's character labels), as the label lines.
    team = FILE.sym("PersoFormGraf_Team", frames=3, scripts=STOP)
    for f, c in ((1, S.SIDE1), (2, S.SIDE1), (3, S.SIDE2)):
        team.add([rect(-FORM_W / 2 + 8, -FORM_H / 2 + 3, FORM_W - 16, 4, 2, fill=c)], frm=f, to=f, layer="strip")
    bg = FILE.sym("PersoFormGraf_BG", frames=3, labels={"A": 1, "B": 2, "C": 3}, scripts=STOP)
    for f, cat in enumerate("ABC", start=1):
        base, light, dark = S.CATEGORY[cat]
        bg.add(S.slot(-FORM_W / 2, -FORM_H / 2, FORM_W, FORM_H, 16, mix(base, S.NAVY_TOP, 0.35), mix(dark, S.NAVY_BOT, 0.45)) +
               [circle(-FORM_W / 2 + 16, FORM_H / 2 - 16, 10, fill=vgrad(FORM_H / 2 - 26, FORM_H / 2 - 6, light, base),
                       line=S.stroke(S.OUTLINE, 1.5))], frm=f, to=f, layer="body")
        bg.add(S.Text(x=-FORM_W / 2 + 6, y=FORM_H / 2 - 26, w=20, h=20, size=12, colour=S.TEXT, align="center", bold=True,
                      font=S.FONT_TITLE, wrap=False, value=cat, input_field=False), frm=f, to=f, layer="letter")
    bg.add("PersoFormGraf_Team", name="mcTeam", layer="team", frm=1, to=3)

    spot = FILE.sym("graf_menu_fla:PersoFormGraf_29", scripts=STOP)
    spot.add([ellipse(0, 30, 34, 12, fill=rad(0, 30, 34, (0, "#000000", 0.35), (1, "#000000", 0))),
              circle(0, 0, 40, fill=rad(0, 0, 40, (0, "#ffffff", 0.16), (1, "#ffffff", 0)))])
    job = FILE.sym("graf_menu_fla:PersoFormGraf_86", scripts=STOP)
    job.add(S.well(-8, -46, 96, 96, 14))

    more = FILE.sym("PersoFormGraf_More")
    more.add(S.badge_circle(0, 0, 13, "green", shadow=True) + icons.icon("plus", "#ffffff", 0, 0, 7))
    status_badge("PersoFormGraf_Status", with_active=False)

    f = FILE.sym("PersoFormGraf", frames=2, scripts=STOP)
    f.add("PersoFormGraf_BG", name="mcBG", layer="bg")
    f.add("graf_menu_fla:PersoFormGraf_29", layer="spot", x=-50, y=8)
    f.add("graf_menu_fla:PersoFormGraf_86", layer="job", frm=2, to=2)
    text(f, "txtName", S.cfield(0, -52, FORM_W - 20, 17, colour=S.TEXT))
    f.add(MARK, name="mcPerso", layer="perso", x=-50, y=14)
    rows = (("mc1", "txtAdd1", "graf_menu_fla:AttributeBar_Force_91", "fist", "Force", -22),
            ("mc2", "txtAdd2", "graf_menu_fla:AttributeBar_Speed_92", "bolt", "Speed", 8),
            ("mc3", "txtAdd3", "graf_menu_fla:AttributeBar_Resistance_93", "heart", "Vitality", 38))
    for bar, add, sym, ic, attr, y in rows:
        f.add(icons.icon(ic, S.ATTRIBUTE[attr][1], -6, y, 7, drop=False), frm=1, to=1, layer="ic_" + bar)
        f.add(sym, name=bar, layer=bar, frm=1, to=1, x=30, y=y, scale=0.7)
        text(f, add, S.cfield(74, y, 30, 13, colour=S.TEXT, align="right"), frm=1, to=1)
    f.add("PersoFormGraf_Status", name="mcStatus", layer="status", frm=1, to=2, x=40, y=-18, visible=False,
          keys=[{"frame": 2, "visible": True}])
    f.add(MARK, name="mcTimer", layer="timer", frm=1, to=2, x=40, y=26, scale=0.62)
    f.add("PersoFormGraf_More", name="mcMore", layer="more", x=FORM_W / 2 - 12, y=-FORM_H / 2 + 12)


# ---------------------------------------------------------------- the home hub


def home():
    # Profile block at (0, -354): settings, profile and leaderboard buttons where the
    # popups grow from, the name and the trophy count between them.
    def round_icon(name, colour, ic, size):
        FILE.sym(name).add(S.round_button(0, 0, 30, colour, lip=4) + icons.icon(ic, "#ffffff", 0, 0, size))
    round_icon("ProfileGraf_Settings", "blue", "gear", 17)
    round_icon("ProfileGraf_Profile", "teal", "person", 19)
    round_icon("ProfileGraf_Leaderboard", "gold", "podium", 16)
    avatar = FILE.sym("ProfileGraf_Param")
    avatar.add([circle(0, 0, 33, fill=vgrad(-33, 33, S.GOLD_LIGHT, S.GOLD_DARK), line=S.stroke(S.OUTLINE, 2.5)),
                circle(0, 0, 26, fill=rad(-6, -8, 34, (0, "#3f7fc4"), (1, S.NAVY_DEEP)), line=S.stroke(S.OUTLINE, 2))] +
               icons.icon("person", "#ffffff", 0, 2, 17))
    pg = FILE.sym("ProfileGraf")
    pg.add(S.panel(-306, -52, 612, 104, 26, top="#2d5c93", bottom="#1a3a63"), layer="panel")
    pg.add(S.well(-40, -36, 172, 72, 14), layer="well")
    pg.add("ProfileGraf_Param", name="mcParam", layer="param", x=-258)
    pg.add("ProfileGraf_Settings", name="bSettings", layer="settings", x=-176, y=-4)
    pg.add("ProfileGraf_Profile", name="bProfile", layer="profile", x=-96, y=-4)
    text(pg, "txtName", S.cfield(46, -15, 164, 19, colour=S.TEXT))
    pg.add("TrophyIcon_Cup", name="mcCup", layer="cup", x=-14, y=16, scale=0.55)
    text(pg, "txtRank", S.cfield(64, 15, 128, 20, colour=S.TEXT_GOLD, font=S.FONT_TITLE, align="left"))
    pg.add("ProfileGraf_Leaderboard", name="bLeaderboard", layer="leaderboard", x=176, y=-4)
    pg.add(icons.icon("star", S.GOLD_LIGHT, 252, -26, 10) + icons.icon("star", S.GOLD_LIGHT, 270, 6, 7) +
           icons.icon("star", S.GOLD_LIGHT, 246, 24, 6), layer="deco")

    # The Play button of the hub: the pitch preview (placed by the code at mcField), the
    # three figures and the large Play face.
    txt = FILE.sym("Gauge_bloc_go_42_Text")
    txt.add(S.cfield(0, -3, 236, 40, colour=S.TEXT, font=S.FONT_TITLE), name="txtPlay")
    go = FILE.sym("graf_generic_fla:Gauge_bloc_go_42", scripts=STOP)
    go.add("graf_generic_fla:button_green2_shadow_12", layer="face")
    go.add(icons.icon("ball", "#ffffff", -104, -2, 18), layer="ball")
    go.add("Gauge_bloc_go_42_Text", name="mcTXT", layer="text", x=10)
    bp = FILE.sym("ButtonPlayMeta")
    bp.add(MARK, name="mcField", layer="field", y=-52, scale=0.46)
    for n, (x, y) in ((1, (0, -90)), (2, (-86, 10)), (3, (86, 10))):
        bp.add(MARK, name="mcPerso%d" % n, layer="perso%d" % n, x=x, y=y)
    bp.add("graf_generic_fla:Gauge_bloc_go_42", name="btPlay", layer="play", y=178)

    # The free card of the day.
    rc = FILE.sym("HomeRegCard")
    rc.add(S.panel(-96, -116, 192, 232, 20), layer="panel")
    rc.add(S.header_band(-96, -116, 192, 44, "#2f6aa8", 20), layer="band")
    text(rc, "txtTitle", S.cfield(0, -94, 176, 17, colour=S.TEXT_GOLD, lines=2))
    rc.add([circle(0, 0, 56, fill=rad(0, 0, 56, (0, "#fff2a8", 0.45), (1, "#fff2a8", 0)))], layer="glow")
    rc.add(MARK, name="mcCard", layer="card", y=-4)
    rc.add(MARK, name="mcCountdown", layer="countdown", y=84)

    # The guest invitation mirrors the free-card block across the hub: as wide, as far in.
    inv = FILE.sym("HomeFacebookInvite")
    inv.add(S.panel(-96, -58, 192, 168, 20, top="#4166b0", bottom="#263f76"), layer="panel")
    inv.add(S.badge_circle(0, -58, 22, "facebook", shadow=True) + icons.facebook_f("#ffffff", 0, -56, 13), layer="badge")
    text(inv, "txtInvite", S.cfield(0, 28, 176, 16, colour=S.TEXT, lines=5))

    # The state badge of a piece that is not ready.
    wbg = FILE.sym("WarningGraf_BG", frames=2, scripts=STOP)
    wbg.add(S.badge_circle(0, 0, 24, "orange", shadow=True), frm=1, to=1, layer="disc")
    wbg.add(S.badge_circle(0, 0, 24, "green", shadow=True), frm=2, to=2, layer="disc")
    ring = FILE.sym("graf_menu_fla:WarningGraf_179", scripts=STOP)
    ring.add([circle(0, 0, 27, line=S.stroke("#ffffff", 2.5, 0.9)), circle(0, 0, 30, line=S.stroke(S.OUTLINE, 2, 0.6))])
    wg = FILE.sym("WarningGraf", frames=6, labels={"Force": 1, "Speed": 2, "Vitality": 3, "injury": 4, "recruit": 5, "end": 6})
    wg.add("WarningGraf_BG", name="mcBG", layer="bg", frm=1, to=6)
    wg.add("graf_menu_fla:WarningGraf_179", layer="ring")
    for f, ic in enumerate(("fist", "bolt", "heart", "medic", "recruit", "check"), start=1):
        wg.add(icons.icon(ic, "#ffffff", 0, 0, 13), frm=f, to=f, layer="icon")
    wg.add([circle(17, 17, 10, fill=S.NAVY_DEEP, line=S.stroke("#ffffff", 1.5))] +
           [path("M 17 11 L 17 17 L 21 19", line=S.stroke("#ffffff", 1.6))], frm=1, to=5, layer="clock")

    dev = FILE.sym("DevGraf", scripts=STOP)
    stripes = [rect(-150, -20, 300, 40, 8, fill="#c72d22", line=S.stroke(S.OUTLINE, 2.5))]
    for i in range(-8, 9):
        stripes.append(poly([(i * 18 - 6, -18), (i * 18 + 2, -18), (i * 18 - 10, 18), (i * 18 - 18, 18)], fill={"color": "#000000", "alpha": 0.18}))
    dev.add(stripes, layer="band")
    text(dev, "txtLabel", S.cfield(0, -1, 280, 18, colour=S.TEXT))


# ---------------------------------------------------------------- message box, card reveal, reward popup, team help


def popups():
    box = FILE.sym("MsgBoxGraf", frames=4, scripts=STOP)
    sizes = {1: (520, 300), 2: (520, 420), 3: (520, 560), 4: (520, 560)}
    for f, (w, h) in sizes.items():
        box.add(S.panel(-w / 2, -h / 2, w, h, 24), frm=f, to=f, layer="panel")
    box.add(S.header_band(-260, -280, 520, 70, "#2f6aa8", 24) +
            [circle(0, -44, 92, fill=rad(0, -44, 92, (0, "#fff2a8", 0.35), (1, "#fff2a8", 0)))], frm=3, to=3, layer="band")
    box.add(S.header_band(-260, -280, 520, 62, "#2f6aa8", 24) + S.well(-236, -196, 150, 170, 14), frm=4, to=4, layer="band")
    # The card's place: the centre on a new card, the left on a card's help.
    box.add(MARK, name="mcCard", layer="card", frm=1, to=4, y=-10, keys=[{"frame": 4, "x": -161, "y": -111}])
    text(box, "txtTitle", S.cfield(0, 0, 460, 26, colour=S.TEXT_GOLD, font=S.FONT_TITLE), frm=1, to=4, y=-112,
         keys=[{"frame": 3, "y": 104}, {"frame": 4, "y": -249}])
    text(box, "txtRarity", S.cfield(70, 0, 280, 22, colour=S.TEXT_GOLD, lines=2), frm=1, to=4, y=-112)
    text(box, "txtMsg", S.field(-230, 0, 460, 22, colour=S.TEXT, lines=7), frm=1, to=4, y=-100,
         keys=[{"frame": 3, "y": -262}, {"frame": 4, "y": 60}])

    name = FILE.sym("MsgboxCardName")
    name.add(S.ribbon(0, 0, 300, 46, (S.GOLD, S.GOLD_LIGHT, S.GOLD_DARK)), layer="ribbon")
    text(name, "txtTitle", S.cfield(0, -1, 280, 22, colour=S.TEXT_DARK, font=S.FONT_TITLE))

    # The reveal: the card waits face down (frame 1), turns from "show" and stops face up
    # on frame 14 in a burst of light; frames 15 to 26 let the light settle.
    rays = FILE.sym("CardAnimation_Rays")
    rr = []
    for k in range(12):
        a0 = math.radians(k * 30 - 6)
        a1 = math.radians(k * 30 + 6)
        rr.append(poly([(0, 0), (150 * math.cos(a0), 150 * math.sin(a0)), (150 * math.cos(a1), 150 * math.sin(a1))],
                       fill=rad(0, 0, 150, (0, "#fff2a8", 0.55), (1, "#fff2a8", 0))))
    rays.add(rr)
    back = FILE.sym("CardAnimation_Back")
    back.add(card_art("Back", None, None, None))
    ca = FILE.sym("CardAnimation", frames=26, labels={"show": 2}, scripts={1: ["stop"], 14: ["stop"], 26: ["stop"]})
    ca.add("CardAnimation_Rays", layer="rays", frm=8, to=26, alpha=0, scale=0.3, tween=True,
           keys=[{"frame": 14, "alpha": 1, "scale": 1.1, "rotation": 30, "tween": True}, {"frame": 26, "alpha": 0.5, "scale": 1, "rotation": 60}])
    ca.add("CardGraf", name="mcCard", layer="card", frm=1, to=26, scale=1.6, scaleX=0, tween=False,
           keys=[{"frame": 8, "scaleX": 0.02, "scaleY": 1.6, "tween": True}, {"frame": 12, "scaleX": 1.85, "scaleY": 1.85, "tween": True},
                 {"frame": 14, "scaleX": 1.6, "scaleY": 1.6}])
    ca.add("CardAnimation_Back", layer="back", frm=1, to=7, scale=1.6, tween=False,
           keys=[{"frame": 2, "scale": 1.6, "tween": True}, {"frame": 7, "scaleX": 0.02, "scaleY": 1.6}])

    # The end-of-match popup.
    rib = FILE.sym("graf_menu_fla:ribbon1_41", frames=2, scripts=STOP)
    rib.add(S.ribbon(0, 0, 400, 64, (S.GOLD, S.GOLD_LIGHT, S.GOLD_DARK)) + icons.icon("star", S.GOLD_LIGHT, -226, -36, 12) +
            icons.icon("star", S.GOLD_LIGHT, 226, -36, 12), frm=1, to=1, layer="ribbon")
    rib.add(S.ribbon(0, 0, 400, 64, (S.GREY, S.GREY_LIGHT, S.GREY_DARK)), frm=2, to=2, layer="ribbon")
    inj = FILE.sym("RewardPopupGraf_Injury", frames=2, labels={"checked": 1, "injury": 2}, scripts=STOP)
    inj.add(S.badge_circle(0, 0, 15, "green", shadow=True) + icons.icon("check", "#ffffff", 0, 0, 9), frm=1, to=1, layer="badge")
    inj.add(S.badge_circle(0, 0, 15, "red", shadow=True) + icons.icon("medic", "#ffffff", 0, 0, 8), frm=2, to=2, layer="badge")
    rp = FILE.sym("RewardPopupGraf", frames=2)
    rp.add(S.panel(-280, -330, 560, 560, 28), frm=1, to=1, layer="panel")
    rp.add(S.panel(-280, -330, 560, 730, 28), frm=2, to=2, layer="panel")
    rp.add([circle(0, -130, 210, fill=rad(0, -130, 210, (0, "#6fb6ff", 0.3), (1, "#6fb6ff", 0)))], layer="glow")
    rp.add("graf_menu_fla:ribbon1_41", name="mcRibbon", layer="ribbon", y=-322)
    text(rp, "txtTitle", S.cfield(0, -326, 340, 30, colour=S.TEXT_DARK, font=S.FONT_TITLE))
    for n, x in ((1, -160), (2, 0), (3, 160)):
        rp.add([ellipse(x, -130, 62, 18, fill=rad(x, -130, 62, (0, "#000000", 0.35), (1, "#000000", 0)))], layer="floor%d" % n)
        rp.add(MARK, name="mcPerso%d" % n, layer="perso%d" % n, x=x, y=-150)
    rp.add(S.well(-240, 40, 480, 150, 18), layer="rewards")
    rp.add(S.trophy(-170, 112, 30) + S.xp_star(70, 112, 34), layer="rewardicons")
    text(rp, "txtTrophy", S.cfield(-70, 112, 120, 40, colour=S.TEXT_GOLD, font=S.FONT_TITLE, align="left"))
    text(rp, "txtXP", S.cfield(170, 112, 120, 40, colour=S.BLUE_LIGHT, font=S.FONT_TITLE, align="left"))
    rp.add([circle(0, 300, 90, fill=rad(0, 300, 90, (0, "#fff2a8", 0.4), (1, "#fff2a8", 0)))], frm=2, to=2, layer="cardglow")
    rp.add(MARK, name="mcCard", layer="card", y=300)
    for n, x in ((1, -160), (2, 0), (3, 160)):
        rp.add("RewardPopupGraf_Injury", name="mcInjury%d" % n, layer="injury%d" % n, x=x + 44, y=-70)

    # The team help page.
    hc = FILE.sym("HelpCharGraf")
    hc.add(S.panel(-300, -440, 600, 880, 28), layer="panel")
    hc.add(S.header_band(-300, -440, 600, 78, "#2f6aa8", 28), layer="band")
    text(hc, "txtTitle", S.cfield(0, -401, 540, 30, colour=S.TEXT_GOLD, font=S.FONT_TITLE))
    for k, (attr, ic) in enumerate((("Force", "fist"), ("Speed", "bolt"), ("Vitality", "heart")), start=1):
        line = FILE.sym("HelpCharGraf_Line%d" % k)
        line.add(S.well(-276, -54, 552, 108, 16), layer="well")
        line.add(S.badge_circle(-226, 0, 32, S.ATTRIBUTE[attr], shadow=True) + icons.icon(ic, "#ffffff", -226, 0, 18), layer="icon")
        text(line, "txtTitle", S.field(-180, -46, 440, 22, colour=S.ATTRIBUTE[attr][1], align="left", font=S.FONT_TITLE))
        text(line, "txtContent", S.field(-180, 10, 440, 17, colour=S.TEXT, align="left", lines=3))
        hc.add("HelpCharGraf_Line%d" % k, name="mcLine%d" % k, layer="line%d" % k, y=-300 + (k - 1) * 122)
    hc.add(S.well(-276, 0, 552, 96, 16) + [circle(-226, 48, 30, fill=rad(-226, 48, 30, (0, "#ff8f8f", 0.5), (1, "#ff8f8f", 0)))] +
           icons.icon("heart", S.RED, -226, 48, 20), layer="hpwell")
    text(hc, "txtHitPoints", S.field(-180, 48, 440, 17, colour=S.TEXT, align="left", lines=4))
    hc.add(S.well(-276, 112, 552, 304, 16), layer="trainingwell")
    text(hc, "txtTraining", S.field(-256, 186, 512, 17, colour=S.TEXT, align="center", lines=4))
    hc.add(MARK, name="mcCardTraining", layer="cards", y=336)


# ---------------------------------------------------------------- screens


def background():
    bg = FILE.sym("BG_Textured")
    w, h = 760, 1400
    out = [rect(-w / 2, -h / 2, w, h, fill=rad(0, -260, 760, (0, "#2f64a0"), (0.45, "#183a66"), (1, "#091628")))]
    # A faint pitch drawn into the background: halfway line, centre circle, boxes.
    ln = S.stroke("#ffffff", 3, 0.05)
    out += [path(fmt("M", -w / 2, 0, "L", w / 2, 0), line=ln), circle(0, 0, 120, line=ln), circle(0, 0, 8, fill={"color": "#ffffff", "alpha": 0.05}),
            rect(-200, -h / 2 - 10, 400, 190, line=ln), rect(-200, h / 2 - 180, 400, 190, line=ln)]
    for i in range(-14, 15):
        out.append(poly([(i * 60 - 700, -h / 2), (i * 60 - 670, -h / 2), (i * 60 + 730, h / 2), (i * 60 + 700, h / 2)],
                        fill={"color": "#ffffff", "alpha": 0.018}))
    out.append(rect(-w / 2, -h / 2, w, h, fill=rad(0, 0, 820, (0, "#000000", 0), (0.7, "#000000", 0.1), (1, "#000000", 0.45))))
    bg.add(out)


def screens():
    background()

    wel = FILE.sym("WelcomeScreen")
    wel.add(S.panel(-280, -230, 560, 480, 28), layer="panel")
    wel.add([circle(0, -230, 120, fill=rad(0, -230, 120, (0, "#fff2a8", 0.35), (1, "#fff2a8", 0)))] +
            S.badge_circle(0, -230, 62, (S.GREEN, S.GREEN_LIGHT, S.GREEN_DARK), shadow=True) + icons.icon("ball", "#ffffff", 0, -230, 40),
            layer="emblem")
    wel.add(S.well(-250, -140, 500, 260, 18), layer="well")
    text(wel, "txtWelcome", S.cfield(0, -10, 470, 24, colour=S.TEXT, lines=7))
    wel.add(MARK, name="mcGo", layer="go", y=186)

    # The profile popup.
    lvl = FILE.sym("ProfilScreen_Level")
    lvl.add(S.xp_star(0, 0, 40), layer="star")
    text(lvl, "txtLevel", S.cfield(0, 3, 50, 24, colour=S.TEXT_DARK, font=S.FONT_TITLE))
    bgp = FILE.sym("ProfilScreen_BG")
    bgp.add(S.well(-276, -80, 552, 136, 18))
    pr = FILE.sym("ProfilScreen", scripts=STOP)
    pr.add(S.panel(-300, -360, 600, 720, 28), layer="panel")
    pr.add(S.header_band(-300, -360, 600, 86, "#2f6aa8", 28), layer="band")
    pr.add("ProfilScreen_Level", name="mcLevel", layer="level", x=-230, y=-316)
    text(pr, "txtName", S.cfield(10, -317, 380, 30, colour=S.TEXT, font=S.FONT_TITLE))
    pr.add(MARK, name="mcQuit", layer="quit", x=262, y=-326)
    pr.add("ProfilScreen_BG", name="mcBG", layer="bg", y=-150)
    pr.add("TrophyIcon_Cup", name="mcCup", layer="cup", x=-212, y=-172, scale=1.3)
    text(pr, "txtTrophy", S.field(-160, -206, 420, 24, colour=S.TEXT_GOLD, align="left", font=S.FONT_TITLE))
    pr.add(icons.icon("star", S.GOLD_LIGHT, -212, -112, 15), layer="victoryicon")
    text(pr, "txtVictory", S.field(-160, -130, 420, 20, colour=S.TEXT, align="left"))
    pr.add(S.well(-290, 30, 580, 310, 18), layer="teamwell")
    for n, x in ((1, -194), (2, 0), (3, 194)):
        pr.add([rect(x - 92, 116, 184, 140, 16, fill={"color": "#ffffff", "alpha": 0.05}, line=S.stroke("#ffffff", 1.5, 0.12))],
               layer="slot%d" % n)
        pr.add(MARK, name="mcT%d" % n, layer="t%d" % n, x=x, y=186)

    upgrade()
    leaderboard()


def upgrade():
    """The training popup: header with the figure and the job, three attribute panels."""
    head = FILE.sym("UpgradeCharScreen_BG", frames=3, labels={"A": 1, "B": 2, "C": 3}, scripts=STOP)
    for f, cat in enumerate("ABC", start=1):
        base, light, dark = S.CATEGORY[cat]
        head.add([rect(-280, -150, 560, 300, 22, fill=vgrad(-150, 150, mix(light, S.NAVY_TOP, 0.35), mix(dark, S.NAVY_BOT, 0.4)),
                       line=S.stroke(S.OUTLINE, S.STROKE)),
                  circle(-160, -10, 120, fill=rad(-160, -10, 120, (0, "#ffffff", 0.28), (1, "#ffffff", 0))),
                  ellipse(-160, 96, 90, 22, fill=rad(-160, 96, 90, (0, "#000000", 0.4), (1, "#000000", 0)))] +
                 S.badge_circle(252, 122, 18, S.CATEGORY[cat]), frm=f, to=f, layer="body")
        head.add(S.Text(x=236, y=109, w=32, h=26, size=16, colour=S.TEXT, align="center", bold=True, font=S.FONT_TITLE, wrap=False,
                        value=cat, input_field=False), frm=f, to=f, layer="letter")
    deco = FILE.sym("graf_menu_fla:UpgradeCharScreen_163", scripts=STOP)
    deco.add([rect(-250, -1.5, 500, 3, fill=lin(-250, 0, 250, 0, (0, S.GOLD, 0), (0.5, S.GOLD_LIGHT, 0.9), (1, S.GOLD, 0))),
              poly([(0, -7), (7, 0), (0, 7), (-7, 0)], fill=S.GOLD_LIGHT, line=S.stroke(S.OUTLINE, 1.5))])
    status_badge("UpgradeCharScreen_Status", with_active=True, r=24)

    disabled = FILE.sym("UpgradeCharScreen_Button")
    disabled.add(S.pill(0, 0, 150, 50, "grey", shadow=False, lip=4) + icons.icon("lock", "#ffffff", 0, 0, 11))
    for cls, attr, ic in (("164", "Force", "fist"), ("165", "Speed", "bolt"), ("166", "Vitality", "heart")):
        base, light, dark = S.ATTRIBUTE[attr]
        bar = {"Force": "graf_menu_fla:AttributeBar_Force_91", "Speed": "graf_menu_fla:AttributeBar_Speed_92",
               "Vitality": "graf_menu_fla:AttributeBar_Resistance_93"}[attr]
        a = FILE.sym("graf_menu_fla:UpgradeCharScreen_" + cls, scripts=STOP)
        a.add(S.slot(-280, -64, 560, 128, 20), layer="body")
        a.add(S.badge_circle(-236, -4, 30, S.ATTRIBUTE[attr], shadow=True) + icons.icon(ic, "#ffffff", -236, -4, 17), layer="icon")
        a.add(MARK, name="mcCard", layer="card", x=28, y=0, scale=0.8)
        text(a, "txtMaximum", S.cfield(138, 0, 230, 19, colour=S.TEXT_GOLD, lines=2))
        a.add(MARK, name="mcCost", layer="cost", x=142, y=-30)
        a.add("UpgradeCharScreen_Button", name="mcButton", layer="button", x=142, y=24)
        text(a, "txtAdd", S.cfield(-110, 24, 60, 24, colour=S.TEXT, font=S.FONT_TITLE, align="left"))
        text(a, "txtTitleCard", S.field(-196, -50, 186, 19, colour=light, align="left", font=S.FONT_TITLE))
        a.add(bar, name="mcBar", layer="bar", x=-142, y=-2, scale=1.05)

    u = FILE.sym("UpgradeCharScreen", frames=2)
    u.add(S.panel(-300, -450, 600, 900, 28), layer="panel")
    u.add("UpgradeCharScreen_BG", name="mcBG", layer="bg", y=-260)
    u.add("graf_menu_fla:UpgradeCharScreen_163", layer="deco", y=-102)
    text(u, "txtUgrade", S.cfield(40, -372, 380, 26, colour=S.TEXT_GOLD, font=S.FONT_TITLE))
    u.add(MARK, name="mcQuit", layer="quit", x=262, y=-416)
    u.add(MARK, name="mcHelp", layer="help", x=-262, y=-416)
    u.add(MARK, name="mcPuppet", layer="puppet", x=-128, y=-246)
    text(u, "txtName", S.cfield(120, -310, 300, 28, colour=S.TEXT, font=S.FONT_TITLE))
    u.add("UpgradeCharScreen_Status", name="mcStatus", layer="status", x=46, y=-236)
    text(u, "txtCurrentStatus", S.field(80, -262, 196, 18, colour=S.TEXT, align="left", lines=3))
    u.add(S.well(-280, -86, 560, 62, 14), layer="jobwell", frm=1, to=1)
    u.add(S.well(-280, -86, 560, 62, 14, colour="#5a3312") + [rect(-280, -86, 560, 62, 14, line=S.stroke(S.ORANGE, 2, 0.7))],
          layer="jobwell", frm=2, to=2)
    text(u, "txtNoMoreUpgrade", S.cfield(0, -55, 520, 20, colour=S.TEXT_GOLD, lines=2))
    text(u, "txtNextTimer", S.field(-258, -70, 300, 19, colour=S.TEXT, align="left"))
    u.add(MARK, name="mcDuration", layer="duration", x=120, y=-55)
    u.add(MARK, name="mcCountdown", layer="countdown", x=130, y=-192)
    for i, cls in enumerate(("164", "165", "166"), start=1):
        u.add("graf_menu_fla:UpgradeCharScreen_" + cls, name="mcAttribute%d" % i, layer="attr%d" % i, y=40 + (i - 1) * 140)


def leaderboard():
    """The leaderboard popup: its background sits at (0, -299), the tabs along its top, the
    list window (550 x 550) below them, the player's own line at the bottom."""
    tab = FILE.sym("OngletTitle", frames=22, scripts=STOP)
    for frm, to, sel in ((1, 21, False), (22, 22, True)):
        y0 = -28 if sel else -22
        tab.add([path(fmt("M", -80, 30, "L", -80, y0 + 12, "Q", -80, y0, -68, y0, "L", 68, y0, "Q", 80, y0, 80, y0 + 12, "L", 80, 30, "Z"),
                      fill=vgrad(y0, 30, "#4f9be8", "#2a6bb8") if sel else vgrad(y0, 30, "#27507f", "#183659"),
                      line=S.stroke(S.OUTLINE, S.STROKE))] + ([rect(-66, y0 + 4, 132, 3, 1.5, fill=S.GOLD_LIGHT)] if sel else []),
                frm=frm, to=to, layer="tab")
    text(tab, "txtTitle", S.cfield(0, 2, 148, 18, colour=S.TEXT))

    rowbg = FILE.sym("graf_menu_fla:LeaderBoardline_bg_132", scripts=STOP)
    rowbg.add([rect(-272, -23, 544, 46, 12, fill={"color": "#ffffff", "alpha": 0.07})])
    line = FILE.sym("LeaderBoardLine", frames=22, scripts=STOP)
    line.add([rect(-272, -23, 544, 46, 12, fill=vgrad(-23, 23, S.GOLD_LIGHT, S.GOLD), line=S.stroke(S.OUTLINE, 2.5))],
             frm=22, to=22, layer="own")
    line.add("graf_menu_fla:LeaderBoardline_bg_132", name="mcBG", layer="bg")
    line.add([circle(-236, 0, 17, fill={"color": S.NAVY_DEEP, "alpha": 0.7})], frm=1, to=21, layer="rankdisc")
    line.add([circle(-236, 0, 17, fill={"color": "#ffffff", "alpha": 0.6})], frm=22, to=22, layer="rankdisc")
    for frm, to, dark in ((1, 21, False), (22, 22, True)):
        c = S.TEXT_DARK if dark else S.TEXT
        line.add(S.cfield(-236, 0, 64, 17, colour=c, font=S.FONT_TITLE), name="txtRank", layer="rank" if not dark else "rank2",
                 frm=frm, to=to)
        line.add(S.field(-200, -13, 244, 18, colour=c, align="left"), name="txtUsername", layer="user" if not dark else "user2",
                 frm=frm, to=to)
        line.add(S.cfield(118, 0, 60, 17, colour=S.TEXT_DARK if dark else S.BLUE_LIGHT, font=S.FONT_TITLE),
                 name="txtLevel", layer="level" if not dark else "level2", frm=frm, to=to)
        line.add(S.field(178, -13, 90, 18, colour=S.TEXT_DARK if dark else S.TEXT_GOLD, align="left", font=S.FONT_TITLE),
                 name="txtTrophy", layer="trophy" if not dark else "trophy2", frm=frm, to=to)
    line.add(S.xp_star(80, 0, 14), layer="staricon")
    line.add("TrophyIcon_Cup", name="mcCup", layer="cup", x=160, y=0, scale=0.5)

    bg = FILE.sym("LeaderBoardBG", frames=22, scripts=STOP)
    bg.add(S.panel(-300, -44, 600, 700, 28), layer="panel")
    bg.add(S.well(-284, 16, 568, 566, 16), layer="listwell")
    bg.add(S.well(-284, 594, 568, 48, 14), layer="ownwell")
    bg.add(MARK, name="mcQuit", layer="quit", x=262, y=-8)
    bg.add([rect(-284, 16, 568, 566, 16, fill={"color": S.NAVY_DEEP, "alpha": 0.6})] +
           S.badge_circle(0, 110, 46, "facebook", shadow=True) + icons.facebook_f("#ffffff", 0, 112, 26), frm=22, to=22, layer="friends")
    text(bg, "txtInvite", S.cfield(0, 196, 520, 22, colour=S.TEXT, lines=3))
    text(bg, "txtTitle", S.cfield(0, 262, 520, 24, colour=S.TEXT_GOLD, font=S.FONT_TITLE))
    text(bg, "txtContent", S.field(-250, 290, 500, 18, colour=S.TEXT, lines=6))
    bg.add(MARK, name="mcButtonFacebook", layer="fbbutton", y=470)
    text(bg, "txtComment", S.cfield(0, 530, 520, 15, colour=S.TEXT_DIM, lines=2))


# ---------------------------------------------------------------- settings and the account choice


def toggle(name, colour, ic, **kw):
    """A round switch: frame 1 on, frame 2 off (greyed and struck through)."""
    t = FILE.sym(name, frames=2, scripts=STOP)
    t.add(S.round_button(0, 0, 34, colour) + icons.icon(ic, "#ffffff", 0, 0, 18, **kw), frm=1, to=1, layer="face")
    t.add(S.round_button(0, 0, 34, "grey") + icons.icon(ic, "#eef2f6", 0, 0, 18, **kw) +
          [path("M -22 22 L 22 -22", line=S.stroke(S.OUTLINE, 7)), path("M -22 22 L 22 -22", line=S.stroke(S.RED, 4))],
          frm=2, to=2, layer="face")
    return t


def ergo_choice(name, reverse):
    """An aiming style: frame 1 chosen, frame 2 not (dimmed by its CardShadow)."""
    e = FILE.sym(name, frames=2, scripts=STOP)
    e.add(S.slot(-95, -62, 190, 124, 18, "#3f78b5", "#24507f"), layer="body", frm=1, to=2)
    e.add([rect(-95, -62, 190, 124, 18, line=S.stroke(S.GOLD_LIGHT, 4))], frm=1, to=1, layer="chosen")
    pitch = [rect(-78, -48, 156, 96, 10, fill=vgrad(-48, 48, S.GRASS_B, S.GRASS_A), line=S.stroke(S.OUTLINE, 2))]
    disc = [circle(-22, 12, 13, fill=rad(-26, 7, 16, (0, S.SIDE1_LIGHT), (1, S.SIDE1)), line=S.stroke("#ffffff", 2))]
    arrow = [path("M -22 12 L 34 -22", line=S.stroke(S.GOLD, 5)), poly([(48, -31), (26, -29), (37, -13)], fill=S.GOLD,
                                                                          line=S.stroke(S.OUTLINE, 1))]
    if reverse:
        # Pull back like a sling: the finger drags away from the target.
        fx, fy = -60, 36
        drag = [path(fmt("M", -30, 17, "L", fx + 8, fy - 5), line=S.stroke("#ffffff", 2.5, 0.85))]
    else:
        # Point at the target: the finger drags towards it.
        fx, fy = 58, -36
        drag = [path(fmt("M", -12, 6, "L", fx - 8, fy + 5), line=S.stroke("#ffffff", 2.5, 0.0))]
    finger = [circle(fx, fy, 11, fill={"color": "#ffffff", "alpha": 0.35}, line=S.stroke("#ffffff", 2)),
              circle(fx, fy, 4, fill="#ffffff")]
    e.add(pitch + drag + arrow + disc + finger, layer="art", frm=1, to=2)
    e.add("CardShadow", name="mcFG", layer="shadow", frm=1, to=2, scaleX=190 / CARD_W, scaleY=124 / (CARD_H + 3),
          alpha=0, keys=[{"frame": 2, "alpha": 1}])
    return e


def settings():
    toggle("graf_menu_fla:sound_onoff_146", "blue", "speaker")
    toggle("graf_menu_fla:music_onoff_147", "blue", "note")
    toggle("graf_menu_fla:sfx_onoff_145", "blue", "star")
    ergo_choice("graf_menu_fla:MenuButton_Ergo_Normal_152", reverse=False)
    ergo_choice("graf_menu_fla:MenuButton_Ergo_Reverse_151", reverse=True)
    for name, colour, ic in (("SettingsScreen_Facebook", "facebook", "facebook"), ("SettingsScreen_Twitter", "blue", "bird")):
        FILE.sym(name).add(S.round_button(0, 0, 30, colour) + icons.icon(ic, "#ffffff", 0, 0, 15))

    st = FILE.sym("SettingsScreen", frames=38, scripts=STOP)
    # Frame 1, the settings; frame 2, the name entry; frames 3 to 37, the choice between two
    # accounts; frame 38, the first choice between a guest and a social account.
    panels = {(1, 1): (-290, -420, 580, 840), (2, 2): (-280, -260, 560, 470), (3, 37): (-280, -260, 560, 470),
              (38, 38): (-300, -420, 600, 870)}
    for (frm, to), (x, y, w, h) in panels.items():
        st.add(S.panel(x, y, w, h, 28), frm=frm, to=to, layer="panel")
        st.add(S.header_band(x, y, w, 80, "#2f6aa8", 28), frm=frm, to=to, layer="band")
    st.add(S.badge_circle(-230, -380, 26, "blue", shadow=True) + icons.icon("gear", "#ffffff", -230, -380, 15), frm=1, to=1, layer="emblem")
    st.add(S.badge_circle(-220, -220, 26, "blue", shadow=True) + icons.icon("person", "#ffffff", -220, -220, 16), frm=2, to=37,
           layer="emblem")
    st.add(S.badge_circle(0, -420, 44, (S.GREEN, S.GREEN_LIGHT, S.GREEN_DARK), shadow=True) + icons.icon("ball", "#ffffff", 0, -420, 28),
           frm=38, to=38, layer="emblem")
    # Quit marker on every layout.
    st.add(MARK, name="mcQuit", layer="quit", frm=1, to=38, x=252, y=-390,
           keys=[{"frame": 2, "x": 242, "y": -230}, {"frame": 38, "x": 262, "y": -390}])

    # Frame 1.
    text(st, "txtName", S.cfield(20, -380, 400, 28, colour=S.TEXT, font=S.FONT_TITLE), frm=1, to=1)
    st.add(S.well(-260, -318, 520, 150, 16), frm=1, to=1, layer="fbwell")
    st.add(S.badge_circle(-218, -274, 20, "facebook") + icons.facebook_f("#ffffff", -218, -272, 11), frm=1, to=1, layer="fbicon")
    text(st, "txtFacebookStatus", S.field(-186, -296, 420, 19, colour=S.TEXT, align="left", lines=2), frm=1, to=1)
    st.add(MARK, name="mcButton", layer="button", frm=1, to=2, y=-206, keys=[{"frame": 2, "y": 150}])
    # The language list opens downwards over the panel, one entry every 50 units for the nine
    # other languages: its row stands high enough for the open list to end inside the panel.
    st.add(icons.icon("globe", S.TEXT_DIM, -226, -122, 15, drop=False), frm=1, to=1, layer="langicon")
    st.add(MARK, name="mcLang", layer="lang", frm=1, to=1, x=20, y=-122)
    st.add(S.well(-260, -80, 520, 110, 16), frm=1, to=1, layer="soundwell")
    st.add("graf_menu_fla:sound_onoff_146", name="btSound", layer="btSound", frm=1, to=1, x=-80, y=-25)
    st.add("graf_menu_fla:music_onoff_147", name="btMusic", layer="btMusic", frm=1, to=1, x=80, y=-25)
    st.add("graf_menu_fla:sfx_onoff_145", name="btSFX", layer="btSFX", frm=1, to=1, x=200, y=-25)
    st.add(S.well(-260, 48, 520, 162, 16), frm=1, to=1, layer="ergowell")
    st.add("graf_menu_fla:MenuButton_Ergo_Normal_152", name="btErgoNormal", layer="btErgoNormal", frm=1, to=1, x=-120, y=129)
    st.add("graf_menu_fla:MenuButton_Ergo_Reverse_151", name="btErgoReverse", layer="btErgoReverse", frm=1, to=1, x=120, y=129)
    st.add("MenuButton_Mail", name="btMail", layer="btMail", frm=1, to=1, x=-100, y=318)
    st.add("SettingsScreen_Facebook", name="btFacebook", layer="btFacebook", frm=1, to=1, x=0, y=318)
    st.add("SettingsScreen_Twitter", name="btTwitter", layer="btTwitter", frm=1, to=1, x=100, y=318)
    text(st, "txtVersion", S.field(60, 380, 220, 14, colour=S.TEXT_DIM, align="right", bold=False), frm=1, to=1)

    # Frame 2: the name entry.
    text(st, "txtChoosePseudo", S.cfield(20, -220, 420, 26, colour=S.TEXT, font=S.FONT_TITLE), frm=2, to=2)
    st.add(S.well(-230, -60, 460, 64, 16) + [rect(-230, -60, 460, 64, 16, line=S.stroke(S.BLUE_LIGHT, 2, 0.7))], frm=2, to=2,
           layer="pseudowell")
    text(st, "txtPseudo", S.cfield(0, -28, 420, 28, colour=S.TEXT, input_field=True), frm=2, to=2)
    text(st, "txtPseudoLengthMin", S.cfield(0, 40, 460, 18, colour=S.TEXT_DIM, lines=2), frm=2, to=2)

    # Frames 3 to 37: another account is linked to the social account; pick one.
    text(st, "txtFacebookAlreadyLinked", S.cfield(20, -120, 440, 21, colour=S.TEXT, lines=4), frm=3, to=37)
    st.add(MARK, name="mcButtonFacebook", layer="btFb", frm=3, to=38, y=40, keys=[{"frame": 38, "y": 200}])
    st.add(MARK, name="mcButtonGuest", layer="btGuest", frm=3, to=38, y=130, keys=[{"frame": 38, "y": 310}])
    st.add(S.badge_circle(-160, 40, 18, "facebook") + icons.facebook_f("#ffffff", -160, 42, 10) +
           S.badge_circle(-160, 130, 18, "blue") + icons.icon("person", "#ffffff", -160, 130, 11), frm=3, to=37, layer="choiceicons")

    # Frame 38: the first choice.
    text(st, "txtIntroInvite", S.cfield(0, -330, 540, 30, colour=S.TEXT_GOLD, font=S.FONT_TITLE, lines=2), frm=38, to=38)
    text(st, "txtIntroQuestion", S.cfield(0, -256, 540, 22, colour=S.TEXT, lines=2), frm=38, to=38)
    st.add(S.well(-270, -212, 540, 206, 18), frm=38, to=38, layer="benefits")
    # One bullet for each of the three benefits, on the text's own lines.
    st.add([poly(star_points(-230, -139 + 22 * i, 8, 3.5), fill=S.GOLD_LIGHT) for i in range(3)], frm=38, to=38, layer="bullets")
    text(st, "txtIntroBenefits", S.cfield(0, -180, 500, 22, colour=S.TEXT_GOLD), frm=38, to=38)
    text(st, "txtIntroBenefitsContents", S.field(-212, -152, 466, 19, colour=S.TEXT, align="left", lines=6), frm=38, to=38)
    text(st, "txtIntroAdvice", S.cfield(0, 84, 540, 18, colour=S.TEXT, lines=3), frm=38, to=38)
    text(st, "txtIntroNoPost", S.cfield(0, 408, 540, 14, colour=S.TEXT_DIM, lines=2, bold=False), frm=38, to=38)


# ---------------------------------------------------------------- logos


def logos():
    lv = FILE.sym("Logo_Vexlane")
    out = S.shadow_rect(-120, -36, 240, 72, 36) + [
        rect(-120, -36, 240, 72, 36, fill=vgrad(-36, 36, "#2f63a0", S.NAVY_BOT, S.NAVY_DEEP), line=S.stroke(S.OUTLINE, S.STROKE)),
        rect(-114, -31, 228, 62, 31, line=S.stroke(S.GOLD, 2, 0.9)),
        rect(-104, -28, 208, 24, 12, fill={"color": "#ffffff", "alpha": 0.12})]
    out += S.badge_circle(-112, 0, 34, (S.GREEN, S.GREEN_LIGHT, S.GREEN_DARK), shadow=True) + icons.icon("ball", "#ffffff", -112, 0, 23)
    out += [circle(-34 + i * 13, 22, 4.5, fill=S.SIDE1_LIGHT, line=S.stroke(S.OUTLINE, 1)) for i in range(3)]
    out += [circle(46 + i * 13, 22, 4.5, fill=S.SIDE2_LIGHT, line=S.stroke(S.OUTLINE, 1)) for i in range(3)]
    out += [poly(star_points(20, 22, 5, 2.2), fill=S.GOLD_LIGHT)]
    lv.add(out, layer="plate")
    lv.add(S.Text(x=-70, y=-27, w=180, h=44, size=36, colour=S.TEXT_GOLD, align="center", bold=True, font=S.FONT_TITLE, wrap=False,
                  value="BROBS", input_field=False), layer="word")
    cr = FILE.sym("Logo_Credits")
    cr.add([rect(-110, -14, 220, 28, 14, fill={"color": S.NAVY_DEEP, "alpha": 0.6})] +
           [circle(-86 + i * 12, 0, 4, fill=c) for i, c in enumerate((S.SIDE1, S.SIDE1, S.SIDE1))] +
           [circle(62 + i * 12, 0, 4, fill=c) for i, c in enumerate((S.SIDE2, S.SIDE2, S.SIDE2))], layer="plate")
    cr.add(S.Text(x=-48, y=-10, w=96, h=20, size=12, colour=S.TEXT_DIM, align="center", bold=True, font=S.FONT_BODY, wrap=False,
                  value="brobs \u00a9 2026", input_field=False), layer="word")
    inv = FILE.sym("Logo_Invite")
    inv.add(S.panel(16, 16, 330, 96, 20, top="#244a78", bottom="#14304f"), layer="panel")
    inv.add(icons.icon("globe", S.BLUE_LIGHT, 58, 64, 22), layer="icon")
    text(inv, "txtInvite", S.field(92, 26, 244, 18, colour=S.TEXT, align="left", lines=3))
