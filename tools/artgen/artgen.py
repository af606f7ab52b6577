#!/usr/bin/env python3
"""Writes the game's art library (assets/art/*.json, all but the figure's perso.json) from
the drawings in this folder: one style (style.py), the icons (icons.py) and one module per
art file. The parametric families (goal widths, gauge steps, attribute and cost bars, card
faces, tab icons, booster faces) are loops here, not copies.

    python3 tools/artgen/artgen.py           # rewrite the files
    python3 tools/artgen/artgen.py --check   # exit 1 when a checked-in file differs
"""
import os
import sys

sys.dont_write_bytecode = True  # nothing is written into the source tree but the art
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import art_foot2  # noqa: E402
import art_menu  # noqa: E402
import art_vexlane  # noqa: E402
import art_world  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ART = os.path.join(ROOT, "assets", "art")
# The files this generator owns; any other *.json of the folder is written by hand.
MODULES = (art_foot2, art_menu, art_world, art_vexlane)


def build():
    return {m.FILE.name: m.FILE.dumps() for m in MODULES if m.build() is None}


def main(argv):
    files = build()
    if "--check" in argv:
        bad = []
        for name, text in files.items():
            p = os.path.join(ART, name)
            if not os.path.exists(p) or open(p, encoding="utf-8").read() != text:
                bad.append(name)
        for name in bad:
            print("artgen: assets/art/%s is not what the generator writes; run tools/artgen/artgen.py" % name)
        return 1 if bad else 0
    for name, text in files.items():
        with open(os.path.join(ART, name), "w", encoding="utf-8") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
