"""world.json: the world map of the matchmaking screen (MapMonde, with the 39 places of
MapRep where players pop up) and the spinning earth of the loading screen (earth360, the
1024 x 512 equirectangular texture; earth2d, the shading drawn over the sphere; sprites360,
the trophy pins riding on it). The coastlines are a coarse, stylised equirectangular map."""
from core import ArtFile, circle, ellipse, fmt, lin, path, poly, rad, rect, stroke, vgrad
import style as S

FILE = ArtFile("world.json")

# Coarse coastlines as (longitude, latitude) rings.
LAND = {
    "north_america": [(-168, 66), (-162, 70), (-156, 71), (-140, 70), (-128, 70), (-115, 68), (-95, 72), (-85, 70), (-80, 64),
                      (-90, 58), (-94, 60), (-82, 54), (-78, 58), (-65, 60), (-60, 55), (-55, 52), (-60, 47), (-66, 45), (-70, 42),
                      (-75, 39), (-76, 35), (-81, 31), (-81, 26), (-83, 29), (-90, 30), (-97, 27), (-97, 22), (-92, 18), (-88, 21),
                      (-87, 16), (-83, 10), (-78, 8), (-80, 7), (-86, 12), (-92, 14), (-105, 20), (-106, 23), (-112, 29), (-110, 23),
                      (-117, 32), (-121, 35), (-124, 40), (-124, 46), (-127, 50), (-133, 56), (-140, 60), (-148, 60), (-152, 58),
                      (-158, 56), (-164, 55), (-160, 59), (-166, 62), (-165, 65)],
    "greenland": [(-73, 78), (-60, 82), (-35, 83), (-20, 80), (-20, 72), (-25, 68), (-40, 65), (-45, 60), (-52, 64), (-55, 70), (-65, 76)],
    "south_america": [(-80, 9), (-75, 11), (-68, 12), (-62, 11), (-52, 5), (-50, 0), (-45, -2), (-35, -6), (-37, -12), (-39, -18),
                      (-41, -22), (-48, -26), (-53, -33), (-57, -36), (-62, -39), (-65, -42), (-67, -46), (-69, -51), (-72, -54),
                      (-75, -50), (-74, -44), (-73, -36), (-71, -28), (-70, -18), (-75, -15), (-81, -6), (-80, -2), (-78, 3), (-77, 8)],
    "eurasia": [(-9, 37), (-9, 43), (-1, 46), (-4, 48), (2, 51), (8, 54), (8, 57), (11, 59), (5, 62), (12, 66), (18, 70), (26, 71),
                (33, 70), (40, 67), (44, 68), (55, 70), (68, 73), (80, 73), (95, 76), (105, 78), (115, 74), (130, 72), (145, 72),
                (160, 70), (170, 70), (180, 68), (180, 65), (170, 62), (163, 58), (160, 53), (156, 51), (155, 57), (143, 59),
                (137, 54), (140, 48), (135, 43), (130, 42), (128, 38), (126, 35), (122, 40), (118, 38), (122, 32), (121, 28),
                (117, 24), (110, 21), (108, 16), (109, 12), (105, 9), (102, 12), (100, 8), (103, 2), (100, 3), (98, 8), (98, 16),
                (94, 17), (92, 22), (88, 22), (82, 16), (80, 10), (77, 8), (73, 16), (72, 21), (68, 24), (62, 25), (57, 26),
                (56, 24), (59, 22), (55, 17), (44, 12), (43, 17), (39, 22), (34, 28), (33, 31), (35, 35), (36, 37), (30, 36),
                (27, 37), (26, 40), (23, 40), (22, 37), (20, 40), (19, 42), (16, 41), (18, 40), (16, 38), (15, 41), (12, 44),
                (13, 46), (10, 44), (7, 43), (3, 43), (0, 40), (-2, 37), (-6, 36)],
    "africa": [(-17, 21), (-16, 15), (-17, 12), (-12, 7), (-8, 4), (-2, 5), (5, 6), (9, 4), (10, 0), (12, -5), (13, -11), (12, -17),
               (15, -27), (18, -33), (22, -34), (27, -33), (33, -26), (35, -22), (40, -15), (40, -10), (39, -4), (44, 0), (51, 11),
               (44, 11), (43, 12), (38, 18), (34, 27), (32, 31), (25, 32), (20, 31), (15, 33), (10, 37), (3, 37), (-2, 35), (-6, 36),
               (-10, 31), (-13, 27)],
    "madagascar": [(44, -25), (47, -25), (50, -16), (49, -12), (44, -16)],
    "australia": [(114, -22), (114, -34), (118, -35), (124, -34), (130, -32), (135, -35), (138, -35), (140, -38), (146, -39),
                  (150, -37), (153, -32), (153, -25), (147, -19), (145, -15), (142, -11), (141, -17), (136, -12), (131, -12),
                  (126, -14), (122, -18)],
    "sumatra": [(95, 5), (98, 4), (104, -2), (106, -6), (101, -3), (96, 2)],
    "borneo": [(109, 2), (112, 1), (117, 7), (119, 5), (118, 1), (116, -4), (110, -3)],
    "new_guinea": [(131, -1), (138, -2), (147, -6), (150, -10), (141, -9), (137, -5), (132, -4)],
    "java": [(105, -6), (114, -7), (114, -8.5), (106, -7.5)],
    "japan": [(130, 31), (134, 34), (140, 36), (141, 41), (144, 43), (141, 45), (140, 41), (137, 37), (132, 35)],
    "britain": [(-5, 50), (1, 51), (2, 53), (-1, 55), (-3, 59), (-6, 58), (-5, 55), (-3, 54), (-4, 52)],
    "ireland": [(-10, 52), (-6, 52), (-6, 55), (-8, 55)],
    "iceland": [(-24, 64), (-14, 64), (-14, 66), (-22, 66)],
    "new_zealand": [(166, -46), (171, -44), (174, -41), (178, -38), (175, -37), (173, -41), (168, -44)],
    "cuba": [(-85, 22), (-74, 20), (-77, 21.5), (-82, 23)],
    "philippines": [(120, 18), (122, 18), (126, 8), (124, 6), (120, 12)],
    "sri_lanka": [(80, 9.5), (82, 7), (81, 6), (79.8, 7)],
    "taiwan": [(120, 22), (122, 25), (121.5, 22)],
}
# Places where players appear on the matchmaking map (cities, by longitude and latitude).
PLACES = [(2, 49), (-74, 41), (-118, 34), (-43, -23), (-58, -35), (139, 36), (116, 40), (77, 29), (37, 56), (-0.1, 51.5),
          (13, 52), (12.5, 42), (-3.7, 40.4), (28, 41), (31, 30), (3, 6.5), (28, -26), (18, -34), (151, -34), (145, -38),
          (-99, 19), (-79, 44), (-87, 42), (-122, 47), (-46, -23.5), (-77, -12), (-74, 4.6), (103, 1.3), (121, 31), (127, 37.5),
          (100.5, 13.7), (72.8, 19), (55, 25), (46.7, 24.7), (36.8, -1.3), (-66, 10.5), (-70.6, -33.4), (174.8, -36.8), (24.9, 60.2)]

MAP = (-310, -195, 620, 310)   # the matchmaking map: left, top, width, height
LAND_TOP, LAND_BOTTOM = "#6cc35d", "#3f9442"
OCEAN_TOP, OCEAN_BOTTOM = "#2f7fc4", "#154a86"


def project(lon, lat, x0, y0, w, h):
    return (x0 + (lon + 180) / 360 * w, y0 + (90 - lat) / 180 * h)


def land(x0, y0, w, h, outline=1.5, shadow=True):
    out = []
    for ring in LAND.values():
        pts = [project(lon, lat, x0, y0, w, h) for lon, lat in ring]
        if shadow:
            out.append(poly([(x + 1.5, y + 2.5) for x, y in pts], fill={"color": "#06203d", "alpha": 0.35}))
        out.append(poly(pts, fill=lin(0, y0, 0, y0 + h, (0, "#e8f4ff"), (0.12, LAND_TOP), (0.5, LAND_BOTTOM), (0.86, LAND_TOP),
                                      (1, "#e8f4ff")), line=stroke("#1f5c2a", outline)))
    return out


def grid(x0, y0, w, h, alpha=0.12, width=1):
    out = []
    for lon in range(-150, 181, 30):
        x = x0 + (lon + 180) / 360 * w
        out.append(path(fmt("M", x, y0, "L", x, y0 + h), line=stroke("#ffffff", width, alpha)))
    for lat in range(-60, 61, 30):
        y = y0 + (90 - lat) / 180 * h
        out.append(path(fmt("M", x0, y, "L", x0 + w, y), line=stroke("#ffffff", width, alpha * (1.8 if lat == 0 else 1))))
    return out


def build():
    # The matchmaking map, centred on the screen: ocean, a grid, the continents, the lights
    # of the places where players appear and the routes between some of them.
    x0, y0, W, H = MAP
    mm = FILE.sym("MapMonde")
    mm.add([rect(-380, -600, 760, 1200, fill=rad(0, -40, 720, (0, "#2a73b5"), (0.55, "#17477f"), (1, "#081b33")))] +
           grid(-380 - W, y0 - 2 * H, 3 * W, 5 * H, 0.06) + grid(x0, y0, W, H) +
           [rect(x0 - 2, y0 - 2, W + 4, H + 4, 18, line=stroke("#ffffff", 1.5, 0.12))], layer="ocean")
    mm.add(land(x0, y0, W, H), layer="land")
    routes = []
    for a, b in ((0, 1), (0, 5), (1, 3), (5, 18), (8, 6), (15, 0), (2, 5), (27, 7), (16, 13), (3, 36)):
        (ax, ay), (bx, by) = project(*PLACES[a], x0, y0, W, H), project(*PLACES[b], x0, y0, W, H)
        mx, my = (ax + bx) / 2, (ay + by) / 2 - abs(bx - ax) * 0.25
        routes.append(path(fmt("M", ax, ay, "Q", mx, my, bx, by), line=stroke("#fff2a8", 1.5, 0.35)))
    mm.add(routes, layer="routes")
    lights = []
    for lon, lat in PLACES:
        x, y = project(lon, lat, x0, y0, W, H)
        lights += [circle(x, y, 7, fill=rad(x, y, 7, (0, "#fff2a8", 0.8), (1, "#fff2a8", 0))), circle(x, y, 1.8, fill="#ffffff")]
    mm.add(lights, layer="lights")
    mm.add([rect(-380, -600, 760, 1200, fill=rad(0, -40, 760, (0, "#000000", 0), (0.65, "#000000", 0.08), (1, "#000000", 0.5)))],
           layer="vignette")
    rep = FILE.sym("MapRep")
    for k, (lon, lat) in enumerate(PLACES):
        x, y = project(lon, lat, x0, y0, W, H)
        rep.add("graf_menu_fla:Rep_40", name="mcPerso" if k == 0 else "mcPerso%d" % k, layer="p%d" % k, x=x, y=y)

    # The texture of the spinning earth: 1024 x 512 from the origin, fully opaque.
    TW, TH = 1024, 512
    e3 = FILE.sym("earth360")
    e3.add([rect(0, 0, TW, TH, fill=vgrad(0, TH, "#1d5fa0", OCEAN_TOP, "#2b7cc0", OCEAN_TOP, "#1d5fa0"))] + grid(0, 0, TW, TH, 0.1, 1.5),
           layer="ocean")
    e3.add(land(0, 0, TW, TH, outline=2, shadow=False), layer="land")
    e3.add([rect(0, 0, TW, 26, fill=vgrad(0, 26, "#ffffff", ("#e9f4ff", 0.85))),
            rect(0, TH - 40, TW, 40, fill=vgrad(TH - 40, TH, ("#e9f4ff", 0.9), "#ffffff"))], layer="ice")
    # The shading over the sphere (drawn at the sphere's scale): a dark rim, a light
    # atmosphere and a glassy highlight.
    e2 = FILE.sym("earth2d", sprite=True)
    e2.add([circle(0, 0, 50, fill=rad(-14, -16, 62, (0, "#ffffff", 0), (0.6, "#000000", 0), (0.9, "#03122a", 0.35),
                                      (1, "#03122a", 0.6))),
            circle(0, 0, 51.5, line=stroke("#8fd0ff", 2.5, 0.55)),
            circle(0, 0, 54, line=stroke("#8fd0ff", 3, 0.18)),
            ellipse(-18, -26, 14, 7, fill=lin(0, -33, 0, -19, (0, "#ffffff", 0.38), (1, "#ffffff", 0)))])
    cup = FILE.sym("cup_earth")
    cup.add([circle(0, 0, 15, fill=rad(0, 0, 15, (0, S.GOLD_LIGHT, 0.7), (1, S.GOLD, 0)))] + S.trophy(0, -2, 7))
    sp = FILE.sym("sprites360")
    pins = [(2, 49, "mcCup"), (-74, 41, None), (-43, -23, None), (139, 36, None), (3, 6.5, None), (151, -34, None)]
    for i, (lon, lat, name) in enumerate(pins):
        x, y = project(lon, lat, 0, 0, TW, TH)
        sp.add("cup_earth", name=name, layer="pin%d" % i, x=x, y=y, scale=0.7)
