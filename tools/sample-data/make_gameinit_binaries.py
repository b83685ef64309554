#!/usr/bin/env python3
"""Writes the binary and UTF-16 files of the sample rule set next to the definition files:
data/gameinit/buildings_anim.bin (four phases per building type of buildings.txt: the
construction stage, the healthy one with its animations, damaged and heavily damaged) and the
six ".wri" name tables. Run it again after changing the building list or the names (with a
folder as its argument it writes there instead; tests/scripts/generated_files_test.sh compares)."""
import os
import re
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
GAMEINIT = os.path.join(HERE, "..", "..", "data", "sample", "Data1", "data", "gameinit")
OUT = sys.argv[1] if len(sys.argv) > 1 else GAMEINIT


def building_count():
    text = open(os.path.join(GAMEINIT, "buildings.txt"), encoding="cp1252").read()
    return max(int(n) for n in re.findall(r"^\s*BUILDING (\d+)", text, re.M))


def building_kinds():
    text = open(os.path.join(GAMEINIT, "buildings.txt"), encoding="cp1252").read()
    kinds = {}
    for block in re.split(r"^\s*BUILDING ", text, flags=re.M)[1:]:
        number = int(block.split()[0])
        kind = re.search(r"^\s*KIND (\d+)", block, re.M)
        kinds[number] = int(kind.group(1)) if kind else 0
    return kinds


def anim_item(x, y, depth, set_number, style=0, needs_work=False, speed=35, phase=0, pause=0, pause2=0):
    """One 30-byte animation entry: offsets, depth, set (-1..-3 an animated part of the type,
    0 and above a building effect), style (0 loop, 1 back and forth, 2 follows the aim), the
    needs-work flag, speed in frames per 350 ticks, phase offset and the two pauses in ticks."""
    out = struct.pack("<hhhhh", x, y, depth, set_number, style) + bytes([1 if needs_work else 0])
    out += struct.pack("<hhhh", speed, phase, pause, pause2)
    return out + bytes(30 - len(out))


# Building effects of buildings_efects.txt: 1 smoke, 2 sparks, 3 chimney fire, 4 laboratory glow.
def healthy_anims(kind, direction):
    """The animations of a healthy building of a kind in a direction: a blinking light (part 1)
    on every building, a turning dish (part 2) on laboratories, the turret mount (part 3) of
    bunkers and turrets, and the effects of power plants, workshops, factories and laboratories
    while they work."""
    side = (direction % 3) - 1
    items = [anim_item(6 * side, -22, 8, -1, speed=35, pause=40, phase=direction * 5)]
    if 6 <= kind <= 8:
        items.append(anim_item(-4, -30, 12, -2, style=1, speed=70, pause=20, pause2=20))
        items.append(anim_item(0, -26, 6, 4, needs_work=True, speed=70))
    if 26 <= kind <= 28:
        items.append(anim_item(-7, -36, 20, 1, needs_work=True, speed=70))
    if kind == 26:
        items.append(anim_item(-7, -30, 16, 3, needs_work=True, speed=105))
    if kind in (2, 3):
        items.append(anim_item(5, -12, 10, 2, needs_work=True, speed=140, pause=30))
    if kind in (32, 33):
        # the turret's mount on the roof (part 3), turning with the aim; the weapon and the
        # gunner's head sit at its anchors
        items.append(anim_item(0, -12 if kind == 32 else -16, 0, -3, style=2))
    return items


def phase(number, mark_b, value1, value2, items, masks=b"M  "):
    """A phase: with the B mark a construction stage (value1 its number), else a variant of the
    damage group value1 whose three mask bytes allow idling, working and being manned."""
    out = struct.pack("<h", number) + (b"B" if mark_b else b" ")
    out += struct.pack("<hh", value1, value2) + masks + struct.pack("<h", 1234)
    if not any(items):
        out += b"\x00"
    else:
        out += b"\x01"
        for direction in range(6):
            chunk = items[direction]
            out += struct.pack("<h", len(chunk))
            for item in chunk:
                out += item
    return out + struct.pack("<h", 4321)


def buildings_anim():
    count = building_count()
    kinds = building_kinds()
    out = struct.pack("<ih", 4, count)
    for n in range(1, count + 1):
        out += struct.pack("<hhh", n, 0, 3)
        out += phase(0, True, 1, 0, [[] for _ in range(6)])
        out += phase(1, False, 1, 0, [healthy_anims(kinds.get(n, 0), d) for d in range(6)], b"MWO")
        # damaged and heavily damaged: still pictures (blocks 3 and 4 of the main set)
        out += phase(2, False, 2, 0, [[] for _ in range(6)], b"MWO")
        out += phase(3, False, 3, 0, [[] for _ in range(6)], b"MWO")
        out += struct.pack("<h", 7777)
    with open(os.path.join(OUT, "buildings_anim.bin"), "wb") as f:
        f.write(out)


NAME_TABLES = {
    "Exclamations": [("at", "Attack!"), ("ok", "Understood."), ("hi", "Reporting."),
                     ("en", "Enemy in sight!")],
    "TechNames": [(5, "Stimulation drugs"), (6, "Radar"), (10, "Laser"), (14, "Double laser"),
                  (15, "Remote control"), (20, "Siberite detection"), (21, "Siberite power"),
                  (22, "Siberite engine"), (35, "Solar power"), (45, "Solar engine"),
                  (46, "Oil power"), (47, "Oil engine"), (48, "Weapons 1"), (49, "Weapons 2"),
                  (50, "Weapons 3")],
    "BuildNames": [(0, "Depot"), (1, "Warehouse"), (2, "Workshop"), (3, "Factory"),
                   (4, "Armoury"), (5, "Barracks"), (6, "Laboratory"), (7, "Half laboratory"),
                   (8, "Full laboratory"), (9, "Basic laboratory"), (10, "Weapon laboratory"),
                   (16, "Track extension"), (17, "Gun extension"), (26, "Oil power plant"),
                   (27, "Solar power plant"), (28, "Siberite power plant"), (29, "Oil mine"),
                   (30, "Siberite mine"), (31, "Breastwork"), (32, "Bunker"), (33, "Turret")],
    "PeopleNames": [(1, "Soldier"), (2, "Engineer"), (3, "Mechanic"), (4, "Scientist"),
                    (5, "Sniper"), (8, "Mortar"), (9, "Bazooker"), (11, "Desert warrior"),
                    (12, "Apeman"), (13, "Baggie"), (14, "Tiger"), (15, "Apeman soldier"),
                    (16, "Apeman engineer"), (17, "Apeman kamikaze"), (18, "Phororhacos"),
                    (19, "Frog"), (20, "Fish")],
    "BonusNames": [(0, "None"), (1, "Armour"), (2, "Speed"), (3, "Sight")],
    "VehicleNames": [("Chassis", 1, "Light wheeled"), ("Chassis", 2, "Medium wheeled"), ("Chassis", 3, "Medium tracked"),
                     ("Chassis", 12, "Light trike"), ("Chassis", 14, "Half-tracked"),
                     ("Chassis", 21, "Medium wheeled"), ("Chassis", 22, "Medium tracked"),
                     ("Chassis", 25, "Behemoth"), ("Chassis", 26, "Behemoth turret"),
                     ("Chassis", 31, "Mastodont"),
                     ("Engine", 1, "Combustion engine"), ("Engine", 2, "Solar engine"),
                     ("Engine", 3, "Siberite engine"), ("Control", 1, "Manual control"),
                     ("Control", 2, "Remote control"), ("Control", 3, "Computer"),
                     ("Control", 4, "Rider"), ("Control", 5, "Apeman"),
                     ("Weapon", 2, "Machine gun"), ("Weapon", 3, "Light gun"),
                     ("Weapon", 6, "Heavy gun"), ("Weapon", 7, "Rocket launcher"),
                     ("Weapon", 11, "Radar"), ("Weapon", 12, "Cargo bay"), ("Weapon", 13, "Crane"),
                     ("Weapon", 24, "Double machine gun"), ("Weapon", 27, "Gun"),
                     ("Weapon", 28, "Rocket launcher"), ("Weapon", 31, "Control tower"),
                     ("Weapon", 32, "Cargo bay"), ("Weapon", 42, "Heavy machine gun"),
                     ("Weapon", 44, "Gun"), ("Weapon", 45, "Rocket launcher"),
                     ("Weapon", 46, "Heavy gun"), ("Weapon", 51, "Cargo bay"),
                     ("Weapon", 52, "Crane"), ("Weapon", 56, "Behemoth gun"),
                     ("Weapon", 57, "Behemoth rocket launcher"), ("Weapon", 58, "Behemoth machine gun"),
                     ("Weapon", 59, "Behemoth heavy gun")],
}


def quote(word):
    return '"' + str(word) + '"' if " " in str(word) or not str(word) else str(word)


def name_tables():
    for table, rows in NAME_TABLES.items():
        lines = ["{ " + table + " }"] + [" ".join(quote(w) for w in row) for row in rows]
        text = "\r\n".join(lines) + "\r\n"
        with open(os.path.join(OUT, table + ".wri"), "wb") as f:
            f.write(b"\xff\xfe" + text.encode("utf-16-le"))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    buildings_anim()
    name_tables()
