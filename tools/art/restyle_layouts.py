#!/usr/bin/env python3
"""Puts the art on the screens: look-only edits (images, colours, positions, sizes, draw order)
to the layouts under assets/layouts, by node path, and the rounded button shape for every solid
button. Node names, types and anything code reads
stay as the screens' authors wrote them, so the edits can be re-applied after every merge:
python3 tools/art/restyle_layouts.py [--check]. A path that no longer resolves is reported and
skipped. The files are rewritten in their own format (JSON, indent 1), so a diff shows only the
edits."""

import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "layouts")
CLEAR = "#00000000"
WHITE = "#ffffffff"

# file -> list of (path, {key: value}); a path is node names from the layout's root.
EDITS = {
    "game.json": [
        # Location scenes: the drawn backgrounds, the placeholder blocks made clear.
        ("Game/Locations/Office", {"image": "bg_office", "color": WHITE}),
        ("Game/Locations/Office/Desk", {"color": CLEAR}),
        ("Game/Locations/Office/Desk/Caption", {"color": CLEAR}),
        ("Game/Locations/Office/Window", {"color": CLEAR}),
        ("Game/Locations/Home", {"image": "bg_home", "color": WHITE}),
        ("Game/Locations/Home/Room", {"color": CLEAR}),
        ("Game/Locations/Home/Room/Caption", {"color": CLEAR}),
        ("Game/Locations/Field", {"image": "bg_field", "color": WHITE}),
        # The districts sit at x 90-650, y 80-500 of the map (buttons 120 wide): shown at 0.8 from
        # (88, 420) they lie below the field buttons and above the info panel, which covers the
        # map's bottom (the map is drawn in its top 560).
        ("Game/Locations/Field/MapBack", {"image": "map_hk", "color": WHITE, "position": [88, 420],
                                          "size": [720, 760], "scale": 0.8}),
        ("Game/Locations/Field/MapBack/Sea", {"color": CLEAR}),
        ("Game/Locations/Field/Map", {"position": [88, 420], "size": [720, 760], "scale": 0.8}),
        ("Game/Battle", {"image": "bg_battle", "color": WHITE}),
        # Status icons: the symbol clear of its caption, also while it is shown 1.2 times larger.
        *[(f"Game/{group}/{key}/Image", {"size": [72, 72], "position": [19, 0]})
          for group, keys in (("WorkStatus", ("workPerformance", "workExperience", "workRelation")),
                              ("PersonalStatus", ("mood", "fitness", "workExistence")))
          for key in keys],
        ("Game/Ending/Finale/Image", {"image": "finale"}),
    ],
    "menu.json": [
        ("Menu/Skyline", {"image": "menu_skyline", "color": WHITE}),
    ],
    "battle.json": [
        ("Battle", {"image": "bg_battle", "color": WHITE}),
        ("Battle/Shake/Opponent", {"color": "#262c38c0"}),
        ("Battle/Shake/Local", {"color": "#262c38c0"}),
        ("Battle/Shake/SkillBanner/Bg", {"image": "skill_band", "color": WHITE}),
    ],
}

# file -> list of (parent path, child, before): draws `child` just before its sibling `before`.
ORDER = {
    # The opening's dimming mask lies between the day screen and the slide: it dims the day, not the slide.
    "game.json": [("Game/Opening", "Mask", "Background")],
}


def opaque(colour):
    return isinstance(colour, str) and colour.startswith("#") and (len(colour) != 9 or colour[7:9] != "00")


def round_buttons(node):
    """Every solid, wide button takes the rounded button shape, in its own colour (square ones,
    such as cells and portraits, keep theirs)."""
    count = 0
    size = node.get("size")
    if (node.get("type") == "button" and not node.get("image") and opaque(node.get("color", "#"))
            and isinstance(size, list) and size[0] >= 120 and size[1] >= 50 and size[0] >= 1.6 * size[1] and size[0] < 700):
        node["image"] = "button"
        count += 1
    for child in node.get("children", []):
        count += round_buttons(child)
    if isinstance(node.get("template"), dict):
        count += round_buttons(node["template"])
    return count


def find_all(node, path):
    """The nodes at `path`; a "*" segment stands for every child."""
    names = path.split("/")
    if node.get("name") != names[0]:
        return []
    found = [node]
    for name in names[1:]:
        found = [c for n in found for c in n.get("children", []) if name == "*" or c.get("name") == name]
    return found


def find(node, path):
    found = find_all(node, path)
    return found[0] if found else None


def restyle(file, edits, orders, check):
    path = os.path.join(ROOT, file)
    if not os.path.exists(path):
        print(f"{file}: not here yet, skipped")
        return True
    text = open(path, encoding="utf-8").read()
    layout = json.loads(text)
    ok = True
    for node_path, keys in edits:
        nodes = find_all(layout, node_path)
        if not nodes:
            print(f"{file}: {node_path}: no such node, skipped")
            ok = False
        for node in nodes:
            if node_path.endswith("*") and node.get("type") != "button":
                continue  # a wildcard restyles the buttons among the children
            node.update(keys)
    if file != "game.json":  # the day screen keeps its flat buttons: blended, tinted copies cost it 2 ms a frame
        round_buttons(layout)
    for parent_path, child, before in orders:
        parent = find(layout, parent_path)
        kids = parent.get("children", []) if parent else []
        names = [k.get("name") for k in kids]
        if child not in names or before not in names:
            print(f"{file}: {parent_path}: no {child} or {before}, skipped")
            ok = False
            continue
        node = kids.pop(names.index(child))
        kids.insert([k.get("name") for k in kids].index(before), node)
    out = json.dumps(layout, indent=1, ensure_ascii=False, separators=(",", ": ")) + ("\n" if text.endswith("\n") else "")
    if out != text:
        if check:
            print(f"{file}: not restyled")
            ok = False
        else:
            open(path, "w", encoding="utf-8").write(out)
            print(f"{file}: restyled")
    return ok


def main():
    check = "--check" in sys.argv
    ok = True
    # Every layout gets the rounded buttons; the listed ones their own edits too.
    files = set(EDITS) | set(ORDER) | {f for f in os.listdir(ROOT) if f.endswith(".json") and f != "demo.json"}
    for file in sorted(files):
        ok &= restyle(file, EDITS.get(file, []), ORDER.get(file, []), check)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
