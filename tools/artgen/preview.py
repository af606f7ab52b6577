#!/usr/bin/env python3
"""Writes review compositions of the art: the main screens put together roughly as the
code puts them together (backgrounds, panels, their buttons at their markers, cards in
their slots, figures at their places), so that the art can be judged as a player sees it.
The output goes to a folder outside the repository together with links to the shipped art
files; draw it with tools/art-sheet:

    python3 tools/artgen/preview.py build/art-preview
    build/tools/art-sheet/art-sheet --art build/art-preview --file preview.json --scale 0.5 --cell 520 \\
        --sample --out build/art-preview.png
"""
import os
import sys

sys.dont_write_bytecode = True  # nothing is written into the source tree but the art
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from core import ArtFile, rect, stroke  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
P = ArtFile("preview.json")
SCREEN = [rect(-320, -480, 640, 960, line=stroke("#ff2bd6", 2, 0.8))]


ART = {}


def frame_copy(name, frame):
    """A one-frame copy of a symbol as it stands on that frame (the compositions cannot
    move a placed child to a frame)."""
    import json
    if not ART:
        art = os.path.join(ROOT, "assets", "art")
        for f in os.listdir(art):
            if f.endswith(".json"):
                ART.update(json.load(open(os.path.join(art, f), encoding="utf-8"))["symbols"])
    src = ART[name]
    copy_name = "%s_at%d" % (name.replace(":", "_"), frame)
    if any(x.name == copy_name for x in P.symbols):
        return copy_name
    copy = P.sym(copy_name)
    for layer in src.get("layers", []):
        for span in layer["spans"]:
            if span.get("from", 1) <= frame <= span.get("to", src.get("frames", 1)):
                sp = {k: v for k, v in span.items() if k not in ("from", "to", "keys", "tween")}
                for key in span.get("keys", []):
                    if key["frame"] <= frame:
                        sp.update({k: v for k, v in key.items() if k not in ("frame", "tween")})
                if sp.get("tint", 1) is None:
                    sp.pop("tint")
                content = sp.pop("symbol", None) or sp.pop("shapes", None)
                if content is None and "text" in sp:
                    from core import Text
                    t = Text(x=0, y=0, w=1, h=1, size=1)
                    t.box = sp.pop("text")
                    content = t
                copy.add(content, layer=layer["name"], **sp)
    return copy_name


def screen(name, frames=1):
    s = P.sym(name, frames=frames)
    s.add("BG_Textured", layer="bg")
    return s


def put(s, sym, x=0, y=0, layer=None, **kw):
    s.add(sym, layer=layer or "l%d_%s" % (len(s.layers), sym.replace(":", "_")), x=x, y=y, **kw)


def figure(s, x, y, scale):
    put(s, "PersoGrafMain", x, y, scale=scale)


def form(s, x, y, frame=1):
    put(s, "PersoFormGraf", x, y)
    figure(s, x - 50, y + 14, 1.8)


def tab_bar(s, selected):
    """The tab bar as the top bar lays it out with one tab chosen."""
    put(s, "LowBarGraf2_Shadow", 0, 480)
    small = 624 / 5.571428571428571
    big = small * 1.5714285714285714
    left = int(-624 * 0.5)
    for i in range(1, 6):
        w = big if i == selected else small
        centre = int(left + w * 0.5)
        left = int(centre + w * 0.5)
        base = 1 if i == 1 else 5 if i == 5 else 3
        frame = base + (1 if i == selected else 0)
        native = 176 if i == selected else 112
        put(s, frame_copy("LowBar_TabBack", frame), centre, 480 - 48, scaleX=(w + 2) / native)
        icon_y = (-34 if i == 3 else -26) if i == selected else 0
        put(s, frame_copy("LowBar_Icons", i), centre, 480 - 48 + icon_y)
    put(s, "LowBar_Title", int(-312 + 2 * small + big / 2), 480 - 48 + 32)


def build():
    h = screen("Preview_Home")
    put(h, "ProfileGraf", 0, -354)
    put(h, "Foot2_FullView", 0, -112, scale=0.46)
    b = (0, -60)
    put(h, "ButtonPlayMeta", *b)
    for x, y in ((0, -90), (-86, 10), (86, 10)):
        figure(h, b[0] + x, b[1] + y, 2)
    put(h, "WarningGraf", b[0] - 86 + 24, b[1] + 10 - 124)
    put(h, "HomeRegCard", -220, 240)
    put(h, "CardGraf", -220, 236, scale=0.7)
    put(h, "CountdownGraf", -220, 324)
    put(h, "HomeFacebookInvite", 220, 200)
    put(h, "TopBarGraf", 0, -480)
    tab_bar(h, 3)
    h.add(SCREEN, layer="frame")

    for f in (1, 2, 3, 38):
        s = screen("Preview_Settings_%d" % f)
        put(s, "MsgboxBG", 0, 0, scaleX=7, scaleY=10)
        put(s, frame_copy("SettingsScreen", f))
        qx, qy = {1: (252, -390), 2: (242, -230), 3: (242, -230), 38: (262, -420)}[f]
        put(s, "MenuButton_Quit", qx, qy)
        if f == 1:
            put(s, "FacebookButton", 0, -206)
            put(s, "MyCboListItem", 20, -122)
        if f == 2:
            put(s, "MenuButton_Ok", 0, 150, scale=0.6)
        if f == 3:
            put(s, "Menu_TextButtonMini", 0, 40)
            put(s, "Menu_TextButtonMini", 0, 130)
        if f == 38:
            put(s, "FacebookButton", 0, 250)
            put(s, "Menu_TextButtonDoubleLine", 0, 364)
        s.add(SCREEN, layer="frame")

    t = screen("Preview_Team")
    put(t, "TeamPreviewGraf", 0, -248)
    put(t, frame_copy("Foot2_FullView", 2), 0, -248)
    for x, y in ((0, -318), (-158, -188), (158, -188)):
        form(t, x, y)
    put(t, "MenuButton_Help", 250, -348)
    put(t, "ListTitle", 0, 150)
    for x in (-200, 0, 200):
        form(t, x, 270)
    put(t, "ListTitle", 0, 380)
    for x in (-200, 0):
        put(t, "RecruitSlot", x, 520)
        form(t, x, 472)
        put(t, "CostBarGraf", x, 576)
        put(t, "CountdownGraf", x, 616)
    put(t, "RecruitSlot", 200, 520)
    t.add(SCREEN, layer="frame")

    u = screen("Preview_Training")
    put(u, "MsgboxBG", 0, 0, scaleX=7, scaleY=10)
    put(u, frame_copy("UpgradeCharScreen", 1))
    figure(u, -160, -230, 4.5)
    put(u, "MenuButton_Quit", 262, -416)
    put(u, "MenuButton_Help", -262, -416)
    put(u, "CountdownGraf", 160, -55)
    for i in range(3):
        y = 40 + i * 140
        put(u, "CardGraf", 28, y, scale=0.8)
        put(u, "CostBarGraf", 142, y - 30)
        put(u, "Button_Go", 142, y + 24)
    u.add(SCREEN, layer="frame")

    lb = screen("Preview_Leaderboard")
    put(lb, "MsgboxBG", 0, 0, scaleX=7, scaleY=10)
    put(lb, "LeaderBoardBG", 0, -299)
    for i in range(10):
        put(lb, "LeaderBoardLine", 0, -250 + 50 * i)
    put(lb, frame_copy("LeaderBoardLine", 22), 0, 319)
    for i, x in enumerate((-212, -44, 124)):
        put(lb, "OngletTitle" if i else frame_copy("OngletTitle", 22), x, -299)
    put(lb, "MenuButton_Quit", 262, -307)
    lb.add(SCREEN, layer="frame")

    for f in (1, 2, 3, 4):
        m = screen("Preview_MsgBox_%d" % f)
        put(m, "MsgboxBG", 0, 0, scaleX=7, scaleY=10)
        put(m, frame_copy("MsgBoxGraf", f))
        if f in (1, 2):
            yy = 110 if f == 1 else 160
            put(m, "MenuButton_Quit", -80, yy)
            put(m, "MenuButton_Ok", 80, yy)
        if f == 3:
            put(m, "CardAnimation", 0, -10)
            put(m, "MsgboxCardName", 0, 100)
        if f == 4:
            put(m, "CardGraf", -161, -111)
        m.add(SCREEN, layer="frame")

    r = screen("Preview_Reward")
    put(r, "MsgboxBG", 0, 0, scaleX=7, scaleY=10)
    put(r, frame_copy("RewardPopupGraf", 2))
    for x in (-160, 0, 160):
        figure(r, x, -150, 2.3)
    put(r, "CardGraf", 0, 300)
    put(r, "CountdownGraf", 44, -20)
    r.add(SCREEN, layer="frame")

    u2 = screen("Preview_Training_Busy")
    put(u2, "MsgboxBG", 0, 0, scaleX=7, scaleY=10)
    put(u2, frame_copy("UpgradeCharScreen", 2))
    figure(u2, -128, -246, 4.5)
    put(u2, "MenuButton_Quit", 262, -416)
    put(u2, "MenuButton_Help", -262, -416)
    put(u2, "CountdownGraf", 120, -180)
    put(u2, "SpeedUpGraf", 120, -180)
    u2.add(SCREEN, layer="frame")

    lf = screen("Preview_Friends")
    put(lf, "MsgboxBG", 0, 0, scaleX=7, scaleY=10)
    put(lf, frame_copy("LeaderBoardBG", 22), 0, -299)
    put(lf, "FacebookButton", 0, -299 + 470)
    for i, x in enumerate((-212, -44, 124)):
        put(lf, "OngletTitle" if i < 2 else frame_copy("OngletTitle", 22), x, -299)
    put(lf, "MenuButton_Quit", 262, -307)
    lf.add(SCREEN, layer="frame")

    ca = P.sym("Preview_CardReveal")
    for i, f in enumerate((1, 4, 7, 10, 12, 14, 20, 26)):
        put(ca, frame_copy("CardAnimation", f), -700 + i * 200, 0)

    hp = screen("Preview_Help")
    put(hp, "MsgboxBG", 0, 0, scaleX=7, scaleY=10)
    put(hp, "HelpCharGraf")
    for j, code in ((-1, "AS"), (0, "AF"), (1, "AV")):
        put(hp, "CardGraf", 30 * j, 336, scale=0.7, rotation=10 * j)
    hp.add(SCREEN, layer="frame")

    sh = screen("Preview_Shop")
    put(sh, "ListTitle", 0, -400)
    for row in range(2):
        for c in (-200, 0, 200):
            put(sh, "ShopItem", c, -250 + row * 256)
            put(sh, "CardGraf", c, -250 + row * 256)
    put(sh, "ListTitle", 0, 140)
    for c in (-200, 0, 200):
        put(sh, "CardManagerSlot", c, 270)
        put(sh, "CardGraf", c, 270)
    sh.add(SCREEN, layer="frame")

    sp = screen("Preview_Shirts")
    figure(sp, 0, -215, 1.8 * 1.8)
    put(sp, "ListTitle", 0, -60)
    for c in (-200, 0, 200):
        put(sp, "ShirtSlot", c, 70)
        figure(sp, c, 52, 1.8)
        put(sp, "Menu_TextButtonMini", c, 138, scale=0.7)
    put(sp, "RecruitNoPlayerYet", 0, 300)
    sp.add(SCREEN, layer="frame")

    mt = P.sym("Preview_Match")
    mt.add("Foot2_Under", layer="under", scale=1.15)
    for n in ("Foot2_Top_Black", "Foot2_Bot_Black", "Foot2_GoalTop"):
        put(mt, n, scale=1.15)
    put(mt, "Foot2_Interface", alpha=0.5, scale=1.15)
    for (x, y, f) in ((0, 300, 1), (-60, 330, 1), (60, 330, 1), (0, -300, 2), (60, -330, 2), (-60, -330, 2)):
        put(mt, "GrafBrobSimple", x * 1.15, y * 1.15)
    put(mt, "GameBall", 0, 0, scale=0.6 * 1.15)
    put(mt, "Foot2_GoalBot", scale=1.15)
    put(mt, "GaugeButton", 320, 0)
    put(mt, "MenuButton_Info", -290, -450)
    put(mt, "MenuButton_Quit", 290, -450)
    put(mt, "ChatMessageButton", 290, 450)
    put(mt, "ChatMessageWindow", 320, 420)
    put(mt, "ChatMessageBubble", -69, 345)
    put(mt, "GameInfobox", 0, -480)
    for j in range(3):
        put(mt, "BoosterButton", -283 + 70 * j, 435)
    mt.add(SCREEN, layer="frame")

    ld = screen("Preview_Loading")
    put(ld, "earth360", -240, -120 - 200, scale=480 / 1024)
    put(ld, "earth2d", 0, -200, scale=4.8)
    put(ld, "Logo_Vexlane", 0, 288, scale=2)
    put(ld, "Logo_Credits", 0, 428)
    put(ld, "Logo_Invite", -320, -480)
    ld.add(SCREEN, layer="frame")

    import art_world
    mm = P.sym("Preview_Matchmaking")
    mm.add("MapMonde", layer="map")
    for lon, lat in art_world.PLACES[::3]:
        x, y = art_world.project(lon, lat, *art_world.MAP)
        figure(mm, x, y, 1)
    mm.add(SCREEN, layer="frame")


def main(argv):
    out = argv[0] if argv else os.path.join(ROOT, "build", "art-preview")
    os.makedirs(out, exist_ok=True)
    build()
    with open(os.path.join(out, "preview.json"), "w", encoding="utf-8") as f:
        f.write(P.dumps())
    art = os.path.join(ROOT, "assets", "art")
    for name in os.listdir(art):
        if name.endswith(".json") and not os.path.exists(os.path.join(out, name)):
            os.symlink(os.path.join(art, name), os.path.join(out, name))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
