#!/usr/bin/env python3
"""Writes the sample interface definitions into data/sample/Data1/Interface: the named colours and
text styles (UIColors.txt), the per-look layouts (ui.txt), and for the nations Amer, Rus, Arab and Alien the
dialog templates (UIDlg<nation>.txt), the hint icons (HintDef<nation>.txt) and the picture sets
(UIComp<nation>.txt). The pictures the sets name are drawn by "zktool pictures", which also writes
each nation's edit\\sizes.txt."""
import os
import sys

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../data/sample/Data1/Interface")
NATIONS = ["Amer", "Rus", "Arab", "Alien"]

# name: (Amer, Rus, Arab, Alien colour), font
STYLES = [
    ("Button text", (0xF0F0E0, 0xF8E8D0, 0xF0F0E0, 0xE0FFE0), "tahoma_bold_11"),
    ("Button text hi-light", (0xFFD060, 0xFFC040, 0xFFD060, 0xA0FFA0), "tahoma_bold_11"),
    ("Button text hi-light disable", (0x707070, 0x706860, 0x707070, 0x607060), "tahoma_bold_11"),
    ("Button text disable", (0x808080, 0x807870, 0x808080, 0x708070), "tahoma_bold_11"),
    ("CheckBox border", (0xC0C8D0, 0xD0C0B0, 0xD8C8A8, 0xB0D0B0), "tahoma_bold_10"),
    ("CheckBox checked", (0xFFD060, 0xFFC040, 0xFFD060, 0xA0FFA0), "tahoma_bold_10"),
    ("CheckBox text", (0xE8E8E8, 0xF0E0D0, 0xE8E8E8, 0xE0FFE0), "tahoma_bold_10"),
    ("Label text", (0xE8E8E8, 0xF0E0D0, 0xE8E8E8, 0xE0FFE0), "tahoma_bold_10"),
    ("Label text hi-light", (0xFFD060, 0xFFC040, 0xFFD060, 0xA0FFA0), "tahoma_bold_10"),
    ("Label text outline", (0x101010, 0x100800, 0x101010, 0x001000), "tahoma_bold_10"),
    ("Listbox text", (0xE0E8F0, 0xF0E0D0, 0xE0E8F0, 0xE0FFE0), "tahoma_bold_10"),
    ("Listbox back", (0x2C4A68, 0x6A2A1A, 0x5A4020, 0x204020), "tahoma_bold_10"),
    ("Listbox lista active", (0x4878A8, 0xA05038, 0xA08040, 0x408040), "tahoma_bold_10"),
    ("Listbox lista inactive", (0x385878, 0x804030, 0x806030, 0x306030), "tahoma_bold_10"),
    ("Edit text", (0xFFFFFF, 0xFFF8F0, 0xFFFFFF, 0xF0FFF0), "tahoma_bold_11"),
    ("Edit border active", (0xFFD060, 0xFFC040, 0xFFD060, 0xA0FFA0), "tahoma_bold_11"),
    ("Edit border inactive", (0x8090A0, 0xA08070, 0xB09870, 0x70A070), "tahoma_bold_11"),
    ("Combobox text", (0xF0F0E0, 0xF8E8D0, 0xF0F0E0, 0xE0FFE0), "tahoma_bold_10"),
    # The factory's low part boxes at 640 pixels: a narrower font, so that every part name fits.
    ("Combobox 640 text", (0xF0F0E0, 0xF8E8D0, 0xF0F0E0, 0xE0FFE0), "condensed_bold_8"),
    ("Combobox pozadi active", (0x385878, 0x804030, 0x806030, 0x306030), "tahoma_bold_10"),
    ("Combobox pozadi inactive", (0x2C4A68, 0x6A2A1A, 0x5A4020, 0x204020), "tahoma_bold_10"),
    ("Scrollbar pozadi", (0x203448, 0x4A2014, 0x3A2A14, 0x183018), "tahoma_bold_10"),
    ("Scrollbar ramecek", (0x8090A0, 0xA08070, 0xB09870, 0x70A070), "tahoma_bold_10"),
    ("ToolTip text", (0x000000, 0x000000, 0x000000, 0x000000), "tahoma_bold_10"),
    ("Caption text", (0xFFE8A0, 0xFFD890, 0xFFE8A0, 0xC0FFC0), "tahoma_bold_13"),
    ("Title text", (0xFFE8A0, 0xFFD890, 0xFFE8A0, 0xC0FFC0), "tahoma_bold_20"),
    ("Deska pro background", (0x18283A, 0x3A1810, 0x3A2810, 0x102010), "tahoma_bold_10"),
    ("GameScreen Label text", (0xE8E8E8, 0xF0E0D0, 0xE8E8E8, 0xE0FFE0), "tahoma_bold_10"),
    ("GameScreen Label text hi-light", (0xFFD060, 0xFFC040, 0xFFD060, 0xA0FFA0), "tahoma_bold_10"),
    ("GameScreen Label text outline", (0x101010, 0x100800, 0x101010, 0x001000), "tahoma_bold_10"),
    ("GameScreen Hint Label text", (0xE8E8E8, 0xF0E0D0, 0xE8E8E8, 0xE0FFE0), "tahoma_bold_10"),
    ("GameScreen Hint Label text hi-light", (0xA6000E, 0xA6000E, 0xA6000E, 0xA6000E), "tahoma_bold_10"),
    ("GameScreen Hint Label text outline", (0x101010, 0x100800, 0x101010, 0x001000), "tahoma_bold_10"),
    ("GameScreen Vypisy text", (0xE0E0E0, 0xF0E0D0, 0xE0E0E0, 0xE0FFE0), "tahoma_bold_10"),
    ("GameScreen Listbox text", (0xE0E8F0, 0xF0E0D0, 0xE0E8F0, 0xE0FFE0), "tahoma_bold_10"),
    ("GameScreen Listbox back", (0x2C4A68, 0x6A2A1A, 0x5A4020, 0x204020), "tahoma_bold_10"),
    ("Help normal text", (0xE0E0E0, 0xF0E0D0, 0xE0E0E0, 0xE0FFE0), "tahoma_bold_10"),
    ("Help bold text", (0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF), "tahoma_bold_11"),
    ("Help italic text", (0xC0D0E0, 0xE0C8B0, 0xC0D0E0, 0xC0E0C0), "tahoma_bold_10"),
    ("Help nadpis text", (0xFFE8A0, 0xFFD890, 0xFFE8A0, 0xC0FFC0), "tahoma_bold_13"),
    ("Help caption text", (0xFFE8A0, 0xFFD890, 0xFFE8A0, 0xC0FFC0), "tahoma_bold_12"),
    ("Help target text", (0x80C0FF, 0xFFB080, 0x80C0FF, 0x80FF80), "tahoma_bold_10"),
    ("InfoPanel 640 Text", (0xE0E0E0, 0xF0E0D0, 0xE0E0E0, 0xE0FFE0), "tahoma_bold_10"),
    ("InfoPanel 800 Text", (0xE0E0E0, 0xF0E0D0, 0xE0E0E0, 0xE0FFE0), "tahoma_bold_10"),
    ("InfoPanel 1024 Text", (0xE0E0E0, 0xF0E0D0, 0xE0E0E0, 0xE0FFE0), "tahoma_bold_11"),
    # The factory page's part names below 1024: the narrow font, two lines for chassis and engine.
    ("InfoPanel Narrow Text", (0xE0E0E0, 0xF0E0D0, 0xE0E0E0, 0xE0FFE0), "condensed_bold_8"),
    ("Resource Panel 640 Text", (0xE0E0E0, 0xF0E0D0, 0xE0E0E0, 0xE0FFE0), "tahoma_bold_10"),
    ("Resource Panel 800 Text", (0xE0E0E0, 0xF0E0D0, 0xE0E0E0, 0xE0FFE0), "tahoma_bold_10"),
    ("Resource Panel 1024 Text", (0xE0E0E0, 0xF0E0D0, 0xE0E0E0, 0xE0FFE0), "tahoma_bold_11"),
    ("Teamform face text", (0xE8E8E8, 0xF0E0D0, 0xE8E8E8, 0xE0FFE0), "tahoma_bold_10"),
    ("nadpis loadu-zelenej text", (0x80FF80, 0x80FF80, 0x80FF80, 0x80FF80), "tahoma_bold_13"),
    ("novej font 640 text", (0xE8E8E8, 0xF0E0D0, 0xE8E8E8, 0xE0FFE0), "tahoma_bold_10"),
    ("novej font 800 text", (0xE8E8E8, 0xF0E0D0, 0xE8E8E8, 0xE0FFE0), "tahoma_bold_11"),
    ("novej font 1024 text", (0xE8E8E8, 0xF0E0D0, 0xE8E8E8, 0xE0FFE0), "tahoma_bold_12"),
    ("Loading Label text", (0xE8E8E8, 0xF0E0D0, 0xE8E8E8, 0xE0FFE0), "tahoma_bold_12"),
    ("Loading Label text hi-light", (0xFFD060, 0xFFC040, 0xFFD060, 0xA0FFA0), "tahoma_bold_12"),
    ("Loading Label text outline", (0x101010, 0x100800, 0x101010, 0x001000), "tahoma_bold_12"),
    ("Minimap Frame", (0xF0F0F0, 0xFFE080, 0xF0F0F0, 0xA0FFA0), "tahoma_bold_10"),
    ("FacePanel Selection Frame1", (0x60C060, 0x60C060, 0x60C060, 0x60C060), "tahoma_bold_10"),
    ("FacePanel Selection Frame2", (0xFFFFFF, 0xFFE080, 0xFFFFFF, 0xA0FFA0), "tahoma_bold_10"),
    ("FacePanel Flash1", (0xFF4040, 0xFF4040, 0xFF4040, 0xFF4040), "tahoma_bold_10"),
    ("FacePanel Flash2", (0xFF9030, 0xFF9030, 0xFF9030, 0xFF9030), "tahoma_bold_10"),
    ("FacePanel Flash3", (0x40A0FF, 0x40A0FF, 0x40A0FF, 0x40A0FF), "tahoma_bold_10"),
    # The diplomacy form's attitudes.
    ("Neutral", (0x606060, 0x606060, 0x606060, 0x606060), "tahoma_bold_10"),
    ("Friend", (0x2E7D32, 0x2E7D32, 0x2E7D32, 0x2E7D32), "tahoma_bold_10"),
    ("Enemy", (0xA02020, 0xA02020, 0xA02020, 0xA02020), "tahoma_bold_10"),
    # The end screens and the campaign screen.
    ("Campaign Map List Text", (0xF0F0E0, 0xF8E8D0, 0xF0F0E0, 0xE0FFE0), "tahoma_bold_11"),
    ("Debriefing SilaLidi", (0xE0C040, 0xE0C040, 0xE0C040, 0xE0C040), "tahoma_bold_10"),
    ("Debriefing SilaAut", (0x40A0E0, 0x40A0E0, 0x40A0E0, 0x40A0E0), "tahoma_bold_10"),
    ("Debriefing SilaBudov", (0xC06040, 0xC06040, 0xC06040, 0xC06040), "tahoma_bold_10"),
    ("Debriefing Hlavni minuty", (0xB0B8C0, 0xC0B0A0, 0xB0B8C0, 0xB0C0B0), "tahoma_bold_10"),
    ("Debriefing Minuty", (0x708090, 0x907060, 0x708090, 0x709070), "tahoma_bold_10"),
    ("Debriefing Pozadi", (0x101820, 0x201008, 0x201808, 0x102010), "tahoma_bold_10"),
    ("SkillsUp aktold", (0xC08020, 0xC07018, 0xC08020, 0x80C040), "tahoma_bold_10"),
    ("SkillsUp aktnew", (0xFFD060, 0xFFC040, 0xFFD060, 0xC0FF80), "tahoma_bold_10"),
    ("SkillsUp old", (0x808890, 0x908070, 0x808890, 0x809080), "tahoma_bold_10"),
    ("SkillsUp oldnew", (0x40B040, 0x40B040, 0x40B040, 0x40B040), "tahoma_bold_10"),
    ("SkillsUp oldrel", (0x305830, 0x305830, 0x305830, 0x305830), "tahoma_bold_10"),
    ("Teamform select face", (0xFFD060, 0xFFC040, 0xFFD060, 0xA0FFA0), "tahoma_bold_10"),
    ("Teamform inactive select face", (0x9090A0, 0xA09080, 0x9090A0, 0x80A080), "tahoma_bold_10"),
    ("Teamform unselected face", (0x384858, 0x583828, 0x384858, 0x305030), "tahoma_bold_10"),
    ("Mis. obj. new text", (0xFFE8A0, 0xFFD890, 0xFFE8A0, 0xC0FFC0), "tahoma_bold_11"),
    ("Mis. obj. old text", (0xC0C8D0, 0xD0C0B0, 0xC0C8D0, 0xB0D0B0), "tahoma_bold_10"),
    ("Mis. obj. caption text", (0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF), "tahoma_bold_13"),
    ("Mis. obj. outstriked text", (0x808080, 0x807870, 0x808080, 0x708070), "tahoma_bold_10"),
]

# The picture sets. A set is a list of (picture, x, y, part); the nation's pictures of these names
# are drawn by "zktool pictures" (the same names for every nation, each in its own colours).
def nine(prefix, tile):
    t = tile
    return [(prefix + "_lt", 0, 0, "Left top"), (prefix + "_t", t, 0, "Middle top"), (prefix + "_rt", 2 * t, 0, "Right top"),
            (prefix + "_l", 0, t, "Left middle"), (prefix + "_m", t, t, "Middle middle"), (prefix + "_r", 2 * t, t, "Right middle"),
            (prefix + "_lb", 0, 2 * t, "Left bottom"), (prefix + "_b", t, 2 * t, "Middle bottom"),
            (prefix + "_rb", 2 * t, 2 * t, "Right bottom")]

SETS = {"window": nine("win", 12), "panel": nine("pan", 8), "list": nine("lst", 6), "menu": nine("mnu", 32)}
for state, suffix in (("", ""), (" click", "_click"), (" over", "_over"), (" disable", "_disable")):
    SETS["button" + state] = [("btn" + suffix, 0, 0, "")]
    SETS["small button" + state] = [("sbtn" + suffix, 0, 0, "")]
    SETS["flow button" + state] = [("fbtn_l" + suffix, 0, 0, "Left top"), ("fbtn_m" + suffix, 8, 0, "Middle top"),
                                   ("fbtn_r" + suffix, 16, 0, "Right top")]
    # The forces review's group buttons: recall, store over and store into empty, for groups 0..9.
    for n in range(10):
        for kind in ("def", "redef", "nredef"):
            SETS["%d%s%s" % (n, kind, state)] = [("sbtn" + suffix, 0, 0, "")]
for state, suffix in (("", ""), (" on", "_on"), (" disable", "_disable"), (" disable on", "_disable_on")):
    SETS["check" + state] = [("chk" + suffix, 0, 0, "")]
    SETS["radio" + state] = [("rad" + suffix, 0, 0, "")]
for bar, pre in (("scroll", "vsc"), ("hscroll", "hsc")):
    for part in ("ub", "ub click", "db", "db click", "slider", "sliderback"):
        SETS[bar + " " + part] = [(pre + "_" + part.replace(" ", "_"), 0, 0, "")]
SETS["combo"] = [("cmb", 0, 0, "")]
SETS["combo db"] = [("cmb_db", 0, 0, "")]
SETS["combo db click"] = [("cmb_db_click", 0, 0, "")]
SETS["small combo"] = [("cmb_small", 0, 0, "")]
SETS["small combo db"] = [("cmb_db", 0, 0, "")]
SETS["small combo db click"] = [("cmb_db_click", 0, 0, "")]
# The factory's boxes at 800 and 640 pixels: lower boxes with a square arrow of their height, so
# that four of them stand one under the other in the smaller command panels.
for size in ("800", "640"):
    SETS["small combo " + size] = [("cmb_small_" + size, 0, 0, "")]
    SETS["small combo %s db" % size] = [("cmb_db_" + size, 0, 0, "")]
    SETS["small combo %s db click" % size] = [("cmb_db_click_" + size, 0, 0, "")]
SETS["edit"] = [("edt", 0, 0, "")]
SETS["progress"] = [("prg", 0, 0, "")]

def write(name, lines):
    with open(os.path.join(OUT, name), "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")

def components():
    out = []
    for name, items in SETS.items():
        out += ["[dialog %s]" % name, "100 100", "0"]
        for i, (pic, x, y, part) in enumerate(items):
            out += ["[item %d]" % (i + 1), '"%s"' % pic, "%d %d" % (x + 100, y + 100), part]
        out += ["[end]", ""]
    return out

# Template elements: (kind, name, x, y, fields...) written in the file's line layout.
def frame(name, x, y, rx, ry, pictures="window"):
    return ["[FrameFlow %s]" % name, "%d %d" % (x, y), "%d %d" % (rx, ry), '"%s"' % pictures, ""]

def button(name, x, y, style="Button text", pictures="button"):
    return ["[Button %s]" % name, "%d %d" % (x, y), '"%s"' % pictures, '"%s"' % style, ""]

def flow_button(name, x, y, repeat, style="Button text"):
    return ["[ButtonFlow %s]" % name, "%d %d" % (x, y), str(repeat), '"flow button"', '"%s"' % style, ""]

def check(name, x, y, style="CheckBox text", pictures="check"):
    return ["[Checkbox %s]" % name, "%d %d" % (x, y), '"%s"' % pictures, '"%s"' % style, ""]

def scrollbar(name, x, y, repeat, pictures="scroll"):
    return ["[Scrollbar %s]" % name, "%d %d" % (x, y), str(repeat), '"%s"' % pictures, ""]

def combo(name, x, y):
    return ["[Combobox %s]" % name, "%d %d" % (x, y), '"combo"', ""]

def area(name, x, y, w, h):
    return ["[Area %s]" % name, "%d %d" % (x, y), "%d %d" % (w, h), ""]

def text(name, x, y, w, h, style):
    return ["[Text %s]" % name, "%d %d" % (x, y), "%d %d" % (w, h), '"%s"' % style, ""]

def listbox_section(section, rows, tiles=24):
    # The box (6-pixel pieces around rows of 16 pixels), its scroll bar and its rows of text.
    inner = rows * 16
    return (section, frame("window", 0, 0, tiles, (inner + 5) // 6, "list") + scrollbar("scroll", 0, 0, 4) +
            text("strings", 6, 6, 6 * tiles, inner, "Listbox text"))

def combo_section(section):
    # The box with its arrow and the caption inside it.
    return (section, combo("combobox", 0, 0) + text("caption", 4, 2, 120, 18, "Combobox text"))

def small_combo_section(section, size="1024"):
    # A low box for the command panel, whose four boxes stand below its buttons: the box's caption
    # within its picture (1024: 176 x 17, 800: 139 x 13, 640: 96 x 10), wide enough for the longest
    # part name.
    pictures, caption = {"1024": ("small combo", (4, 1, 170, 15)), "800": ("small combo 800", (3, 0, 134, 13)),
                         "640": ("small combo 640", (2, 0, 93, 10))}[size]
    style = "Combobox 640 text" if size == "640" else "Combobox text"
    return (section, ["[Combobox combobox]", "0 0", '"%s"' % pictures, ""] + text("caption", *caption, style))

def edit_section(section):
    return (section, ["[Frame edit]", "0 0", '"edit"', ""] + text("caption", 6, 2, 168, 20, "Edit text") +
            ["[Frame window]", "0 0", '"edit"', ""])

def dialog_section(section, rx=20, ry=14, extra=(), buttons=()):
    lines = frame("wind", 0, 0, rx, ry) + frame("window", 0, 0, rx, ry) + frame("Win", 0, 0, rx, ry)
    lines += text("caption", 16, 10, 200, 20, "Caption text")
    lines += button("ok", 24, 12 * ry - 20, "Button text") + button("cancel", 160, 12 * ry - 20, "Button text")
    lines += flow_button("bt", 24, 40, 10) + check("check", 24, 80) + check("radio", 24, 100, "CheckBox text", "radio")
    lines += combo("combobox", 24, 120) + scrollbar("scroll", 12 * rx - 16, 12, 8) + area("area", 16, 40, 200, 60)
    # The places the screens put their own controls at, and the texts they write.
    lines += button("button", 24, 12 * ry - 50) + area("listbox", 24, 40, 172, 120) + area("edit", 24, 170, 180, 24)
    lines += area("box", 16, 36, 12 * rx - 8, 12 * ry - 90)
    for i, name in enumerate(("textbox", "current user", "ver", "username", "name", "coordinate", "briefing",
                              "scrolltext", "Soundopts", "Graficopts", "Gameopts", "Unitopts")):
        if name not in buttons:
            lines += text(name, 220, 36 + 20 * i, 12 * rx - 240, 18, "Label text")
    # A screen whose column of buttons stands in the middle of its window.
    # The profile's button ("current user") holds the profile's name: a flowing button of 200
    # pixels in the middle.
    for i, name in enumerate(buttons):
        if name == "current user":
            lines += flow_button(name, 12 * (rx + 2) // 2 - 100, 48 + 40 * i, 23)
        else:
            lines += button(name, 12 * (rx + 2) // 2 - 60, 48 + 40 * i)
    for e in extra:
        lines += e
    return (section, lines)

def loading_section(width):
    # The mission's name, coordinates and briefing on the loading screen of a screen width.
    column = width * 5 // 8
    return ("%d_Loading" % width, text("name", 24, 24, column, 24, "nadpis loadu-zelenej text") +
            text("coordinate", 24, 52, column, 20, "novej font %d text" % width) +
            text("briefing", 24, 84, column, width // 3, "novej font %d text" % width))


def end_screen_sections():
    # The victory form, the debriefings and the campaign screen: their windows, buttons, labels and
    # the areas their pictures and graphs take.
    victory = (frame("window", 0, 0, 40, 34) + area("pad", 40, 84, 400, 240) +
               button("ok", 180, 360) + text("label", 20, 16, 440, 24, "Title text") +
               text("hint", 20, 330, 440, 24, "Label text") + text("victory", 20, 52, 440, 20, "Caption text"))
    debrief = (frame("window", 0, 0, 66, 50) + button("cont", 640, 552) + button("leave", 40, 552) +
               text("campaign", 330, 20, 440, 20, "Caption text") + text("subcampaign", 330, 44, 440, 20, "Label text") +
               text("total time", 330, 68, 440, 20, "Label text") + area("img", 20, 20, 300, 200) +
               area("graf1", 20, 230, 760, 300) + area("lide", 20, 246, 720, 18) + area("auta", 20, 266, 720, 18) +
               area("budovy", 20, 286, 720, 18) + area("technologie", 20, 306, 720, 18) +
               area("graf2", 330, 96, 450, 124) + text("text", 0, 0, 200, 16, "Label text") +
               text("cas", 0, 0, 40, 12, "Label text") + text("text2", 0, 0, 200, 14, "Label text"))
    multi = (frame("window", 0, 0, 66, 50) + frame("window1", 10, 60, 64, 40) + frame("window2", 10, 60, 64, 40) +
             frame("window3", 10, 60, 64, 40) + button("ok", 640, 552) + text("map", 20, 16, 360, 20, "Caption text") +
             text("total time", 420, 16, 360, 20, "Label text") + text("game", 20, 36, 360, 20, "Label text") +
             area("graf1", 60, 70, 700, 230) + area("graf2", 60, 310, 700, 230) + area("graf3", 20, 70, 760, 470) +
             area("lide", 60, 86, 640, 18) + area("auta", 60, 106, 640, 18) + area("budovy", 60, 126, 640, 18) +
             area("technologie", 60, 146, 640, 18) + text("text", 0, 0, 200, 16, "Label text") +
             text("cas", 0, 0, 40, 12, "Label text") + text("text2", 0, 0, 200, 14, "Label text") +
             text("poradi", 60, 90, 80, 18, "Label text") + text("jmeno", 150, 90, 400, 18, "Label text") +
             text("score", 560, 90, 100, 18, "Label text"))
    for i in range(1, 5):
        multi += check("zalozka%d" % i, 440 + 80 * (i - 1), 40)
    for i in range(1, 9):
        multi += check("s%d" % i, 24, 80 + 24 * (i - 1))
    campaign = (frame("window", 0, 0, 63, 46) + button("open", 590, 500) + button("delete", 320, 500) +
                button("cancel", 40, 500) + area("radio", 590, 300, 140, 80) + text("kecy", 580, 30, 160, 200, "Label text") +
                area("texttree", 20, 20, 200, 460) + area("tree", 230, 20, 340, 460))
    radio = check("check", 0, 0, "CheckBox text", "radio") + area("podklad", 0, 0, 140, 24)
    return [("Mission acomp", victory), ("Debriefing", debrief), ("MultiDebriefing", multi), ("Campaign", campaign),
            ("CampaignRadio", radio)]

# The front end's dialogs: each element where its screen takes it from. The window frames are
# 12-pixel tiles ((repeat + 2) x 12 pixels), the buttons 120 x 26, the check boxes 16 x 16; the
# file menu's frame has 32-pixel tiles, one a button.
def slider(name, x, y):
    return scrollbar(name, x, y, 40, "hscroll")

def front_end_sections(nation):
    # The alien look centres its forms in a lower band (380 pixels from 100 down at 640 x 480): its
    # options and saved-game windows are a row of tiles shorter, the options' lower groups higher.
    alien = nation == "Alien"
    up = 24 if alien else 0
    win = lambda rx, ry, x=0, y=0: frame("window", x, y, rx, ry)
    label = lambda name, x, y, w=200: text(name, x, y, w, 18, "Label text")
    profile = win(26, 18) + area("listbox", 16, 40, 172, 174) + button("new", 200, 40) + button("rename", 200, 76)
    profile += button("erase", 200, 112) + button("ok", 200, 188)
    editor = win(18, 6) + area("edit", 30, 20, 180, 24) + button("ok", 60, 58)
    # The side choice's long captions take flowing buttons of 168 pixels.
    side = win(30, 28, 208, 120) + flow_button("amer", 316, 170, 19) + flow_button("rus", 316, 210, 19)
    side += flow_button("arab", 316, 250, 19) + flow_button("load", 316, 290, 19) + flow_button("cancel", 316, 420, 19)
    side += text("why", 232, 330, 336, 80, "Label text")
    skirmish = win(26, 20) + area("listbox", 16, 40, 172, 144) + button("load", 24, 214) + button("cancel", 184, 214)
    mods = win(26, 22) + area("listbox", 16, 40, 172, 174) + button("load", 24, 238) + button("cancel", 184, 238)
    options = win(40, 29 if alien else 32) + label("scrolltext", 0, 0) + label("Soundopts", 16, 16)
    options += label("Graficopts", 16, 208 - up + 8 * alien)
    options += label("Gameopts", 268, 16) + label("Unitopts", 268, 124)
    options += slider("music", 16, 60) + slider("effects", 16, 100) + slider("speech", 16, 140)
    options += check("subtitles", 16, 170) + slider("gamma", 16, 252 - up) + slider("bri", 16, 292 - up)
    options += check("ground", 16, 320 - up) + check("shadows", 16, 342 - up) + check("water", 16, 364 - up)
    options += slider("speed", 268, 60) + check("automission objectives", 268, 92)
    options += check("permanent sg", 268, 148) + check("runawaywounded", 268, 170)
    options += check("runawaynoncombat", 268, 192) + check("runawayvehicles", 268, 214)
    options += text("unitlabel", 268, 240, 220, 60, "Label text")
    options += button("ok", 236, 360 - 26 * alien) + button("cancel", 364, 360 - 26 * alien)
    load = win(44, 29 if alien else 30) + text("caption", 16, 12, 520, 24, "Caption text") + area("listbox", 16, 44, 268, 174)
    load += area("picture", 300, 44, 200, 150) + area("edit", 16, 232, 180, 24)
    load += check("sort by description", 300, 206) + check("sort by campaign&mission", 300, 228)
    load += check("sort by date", 300, 250)
    load += button("load", 40, 330) + button("delete", 216, 330) + button("back", 392, 330)
    # The choice buttons grow by whole tiles for a long choice (13 tiles: as wide as a plain button).
    query = win(24, 6) + text("textbox", 16, 16, 280, 36, "Label text") + flow_button("button", 96, 60, 13)
    file_menu = ["[FrameFlow window]", "0 0", "6 0", '"menu"', ""] + flow_button("button", 43, 35, 19)
    return [("Profile", profile), ("Add_or_Rename", editor), ("Choose side", side), ("Skirmish", skirmish),
            ("Mods", mods), ("Options", options), ("Load", load), ("FileMenu", file_menu),
            ("Query", query)]


# The help viewer, the message log (for each screen width) and the avatar editor.
def screen_sections():
    help_ = frame("window", 0, 0, 50, 38) + area("current help", 212, 16, 380, 392) + area("listbox image", 224, 28, 356, 380)
    help_ += area("listbox", 16, 16, 180, 240) + button("done", 472, 420) + button("back", 212, 420) + button("forward", 342, 420)
    out = [("Help", help_)]
    # The message log lies in the game screen's face panel (210 x 96, 260 x 118 and 340 x 150 at
    # the three widths), 3 pixels from its left: the list over the whole width, below it two rows
    # of check boxes (dialogues and hints, then messages) with the OK button at the second's end.
    # A row of the list is the font's 13 pixels and 2; the list's scroll bar stands right of it.
    for prefix, rx, ry in (("640_", 15, 6), ("800_", 19, 7), ("1024_", 26, 10)):
        w, h = 12 * (rx + 2), 12 * (ry + 2)
        tiles, reps = (w - 24) // 6 - 2, (h - 48) // 6 - 2
        list_w, list_h = 6 * (tiles + 2), 6 * (reps + 2)
        rows = (list_h - 12) // 15
        # The scroll bar reaches 4 pixels below the list; the first row of check boxes follows it.
        first, hints_x = list_h + 8, 116 if prefix == "640_" else 138
        log = frame("window", 0, 0, rx, ry) + area("box", 4, 3, list_w, list_h)
        log += check("hide1", 6, first) + check("hide2", 6, h - 21) + check("hide3", hints_x, first)
        log += button("ok", w - 70, h - 23, pictures="small button")
        out.append((prefix + "Log", log))
        out.append((prefix + "Loglistbox", frame("window", 0, 0, tiles, reps, "list") + scrollbar("scroll", 0, 0, 4) +
                    text("strings", 6, 6, list_w - 14, rows * 15, "Listbox text")))
    avatar = frame("window", 0, 0, 40, 34) + area("AvatarPreview", 24, 40, 80, 100)
    avatar += text("username", 16, 12, 200, 20, "Caption text")
    avatar += button("apply", 40, 360) + button("cancel", 344, 360) + button("random", 192, 360)
    words = ["sex", "face", "neck", "cheek", "eye", "nose", "mouth", "ear", "eyebrow", "hair", "beard", "glasses"]
    labels = ["sextext", "facetext", "necktext", "cheektext", "eyetext", "nosetext", "mouthtext", "eartext",
              "eyebrowtext", "hairtext", "beardtext", "glassestext"]
    for i, (w, l) in enumerate(zip(words, labels)):
        x, y = 140 + (i % 2) * 170, 40 + (i // 2) * 50
        avatar += text(l, x, y, 150, 16, "Label text") + combo(w + " combo", x, y + 18)
    out.append(("MultiAvatar", avatar))
    out += [combo_section(w + " combobox") for w in words if w != "face"]
    return out


# The unit info sheet of the team screens for each screen width: a person's, a vehicle's and a
# building's sheet (as wide as the team selection's and the forces review's place for it, seven
# tiles high) and a person's sheet in skill mode (as wide and high as the experience distribution's
# place for it) with its skill buttons in 20-pixel rows. Each names where the unit's picture and
# life bar go, the skill bars (bar width, row height), the number column and the summary lines.
def info_sheet_sections():
    out = []
    for prefix, width, skill_width, skill_height in (("640", 288, 472, 84), ("800", 360, 616, 144),
                                                      ("1024", 468, 832, 216)):
        def summary(x, w):
            lines = []
            for n in range(1, 6):
                y = 6 + 14 * (n - 1)
                lines += text("hint%d" % n, x, y, w - x - 68, 14, "Label text")
                lines += text("hintnum%d" % n, w - 66, y, 58, 14, "Label text")
            return lines
        def numbers(x):
            return sum((text("number%d" % n, x, 6 + 14 * (n - 1), 30, 14, "Label text") for n in range(1, 6)), [])
        sheet = lambda w, h: frame("window", 0, 0, w // 12 - 2, h // 12 - 2)
        human = sheet(width, 84) + area("picture1", 8, 8, 52, 65) + area("lives1", 8, 75, 52, 4)
        for k in range(1, 5):
            human += area("prof%d" % k, 66, 8 + 12 * (k - 1), 10, 10)
        human += area("skill", 78, 9, 50, 12) + numbers(134) + summary(170, width)
        vehicle = sheet(width, 84) + area("picture1", 8, 6, 64, 51) + area("lives1", 8, 59, 64, 3)
        vehicle += area("picture2", 78, 6, 32, 40) + area("lives2", 78, 48, 32, 3) + numbers(116) + summary(170, width)
        building = sheet(width, 84) + area("picture1", 8, 8, 64, 64) + area("lives1", 8, 75, 64, 4) + summary(80, width)
        skilled = sheet(skill_width, skill_height) + area("picture1", 8, 8, 52, 65) + area("lives1", 8, 75, 52, 4)
        for k in range(1, 5):
            skilled += button("prof%d" % k, 66, 4 + 20 * (k - 1), "Button text", "small button")
        skilled += area("skill", 134, 10, 50, 20) + area("expbar", 134, 19, 50, 4)
        skilled += text("exp+", 188, 6, 40, 14, "Label text") + text("expvalue", 230, 6, 84, 14, "Label text")
        skilled += numbers(318) + summary(354, skill_width)
        out += [(prefix + "_InfoHuman", human), (prefix + "_InfoVehicle", vehicle), (prefix + "_InfoBuilding", building),
                (prefix + "_InfoHumanSkill", skilled)]
    return out


# The team screens for each screen width: the team selection's four face panels (fixed members
# and the team on the left, the candidates and those who stay on the right), its buttons, sort
# boxes, class buttons and limit lines; the experience distribution's faces and info sheet.
def team_sections():
    out = []
    for prefix, rx, ry in (("640_", 50, 36), ("800_", 62, 46), ("1024_", 80, 58)):
        w, h = 12 * rx + 24, 12 * ry + 24
        m = 16
        col = (w - 3 * m) // 2
        right = 2 * m + col
        ph2 = (h - 260) // 3
        ph3 = 2 * ph2
        bottom = 60 + ph2 + 4 + ph3
        by = bottom + 6
        iy = by + 30
        ih = h - iy - 70
        team = frame("window", 0, 0, rx, ry) + text("caption", m, 10, w - 2 * m, 24, "Caption text")
        team += text("selected_people", m, 40, col, 18, "Label text") + text("to_select", right, 40, col, 18, "Label text")
        team += area("non-unselectable", m, 60, col, ph2) + area("selected", m, 64 + ph2, col, ph3)
        team += area("selectable", right, 60, col, ph3) + area("unselectable", right, 64 + ph3, col, ph2)
        team += button("unselect", m, by) + button("select", right, by)
        for i, key in enumerate(("sold", "eng", "mech", "sci", "prof")):
            team += check("sortmyteam " + key, m + 136 + 22 * i, by + 5) + check("sortapeople " + key, right + 136 + 22 * i, by + 5)
        team += area("info", m, iy, col, ih)
        for i, name in enumerate(("vojak", "inzenyr", "mechanik", "vedec", "sniper", "mortarer", "bazuker")):
            team += button(name, right + 68 * (i % 4), iy + 24 * (i // 4), "Button text", "small button")
        team += text("why", right, iy + 52, col, 16, "Label text")
        team += text("hint", m, h - 62, w - 2 * m, 18, "Label text")
        team += button("ok", w - 2 * 120 - 2 * m, h - 40) + button("cancel", w - 120 - m, h - 40)
        out.append((prefix + "Teamform", team))
        srx, sry = rx - 10, ry - 8
        sw, sh = 12 * srx + 24, 12 * sry + 24
        skills = frame("window", 0, 0, srx, sry) + text("caption", m, 10, sw - 2 * m, 24, "Caption text")
        skills += text("explanation", m, 40, sw - 2 * m, 48, "Label text")
        skills += area("people", m, 92, sw - 2 * m, (sh - 92) // 2 - 10)
        # The info sheet takes the width below the faces; the hint stands beside the OK button.
        skills += area("current", m, 92 + (sh - 92) // 2, sw - 2 * m, sh - 92 - (sh - 92) // 2 - 50)
        skills += text("hint", m, sh - 44, sw - 3 * m - 120, 36, "Label text")
        skills += button("ok", sw - 120 - m, sh - 40)
        out.append((prefix + "TeamSkillsUp", skills))
    # The forces review: tabs and filters along the top, the faces, the info sheet below.
    for prefix, rx, ry in (("640", 50, 36), ("800", 62, 46), ("1024", 80, 58)):
        w, h = 12 * rx + 24, 12 * ry + 24
        review = frame("window", 0, 0, rx, ry) + text("caption", 16, 10, w - 32, 24, "Caption text")
        for i, name in enumerate(("zalozka lidi", "zalozka auta", "zalozka budovy")):
            review += check(name, 16 + 24 * i, 40, "CheckBox text", "radio")
        filters = [("show ape", "show eng", "show mech", "show sci", "show sold", "show snip", "show mort", "show baz"),
                   ("show people", "show remote", "show computer", "show apecar"),
                   ("show mainbldg", "show defence", "show resources", "show special")]
        for row in filters:
            for i, name in enumerate(row):
                review += check(name, 120 + 24 * i, 40)
        sorts = ("sort sold", "sort eng", "sort mech", "sort sci", "sort speed", "sort defence", "sort sort", "sort veh",
                 "sort bldg")
        for i, name in enumerate(sorts[:4]):
            review += check(name, 328 + 24 * i, 40, "CheckBox text", "radio")
        for i, name in enumerate(sorts[4:]):
            review += check(name, 328 + 24 * i, 40, "CheckBox text", "radio")
        # The groups' buttons beside the info sheet, four to a row; each names its own pictures.
        for n in range(10):
            review += button("g%d" % n, 32 + (w - 48) // 2 + (n % 4) * 66, h - 150 + (n // 4) * 24, "Button text",
                             "small button")
        review += area("review", 16, 64, w - 32, h - 64 - 170)
        review += area("current", 16, h - 160, (w - 48) // 2, 110)
        review += text("hint", 16, h - 40, w - 180, 18, "Label text")
        review += button("ok", w - 136, h - 40)
        out.append((prefix + "_Reviewteam", review))
    out += info_sheet_sections()
    objectives = frame("window", 0, 0, 30, 10) + text("textbox", 16, 16, 336, 40, "Label text")
    objectives += button("continue", 40, 80) + button("endmission", 224, 80)
    out.append(("Mission objectives", objectives))
    return out


# The multiplayer screens: the entry screen, the lobby with its tabs, panels and rows, the address,
# password and waiting forms, the in-game chat and the diplomacy form. A list box of W pixels is a
# frame of 6-pixel pieces ((repeat + 2) x 6) around rows of 16 pixels with its scroll bar.
def sized_listbox(section, width, rows):
    inner = rows * 16
    return (section, frame("window", 0, 0, width // 6 - 2, (inner + 5) // 6, "list") + scrollbar("scroll", 0, 0, 4) +
            text("strings", 6, 6, width - 28, inner, "Listbox text"))

def multiplayer_sections():
    label = lambda name, x, y, w=200, h=18, style="Label text": text(name, x, y, w, h, style)
    entry = frame("window", 0, 0, 64, 48) + label("caption", 16, 12, 500, 24, "Caption text")
    # The game list and the names of its players take the sizes of their list sections.
    entry += area("servers", 16, 44, 340, 240) + area("players", 372, 44, 180, 240)
    entry += area("ircchat", 16, 300, 500, 210) + area("ircplayers", 532, 300, 244, 210)
    entry += area("ircchatedit", 16, 524, 180, 24)
    entry += button("ircsend", 204, 523) + button("create", 532, 524) + button("join", 656, 524)
    entry += button("enterip", 532, 560) + button("return", 656, 560)
    lobby = frame("window", 0, 0, 64, 48) + frame("kick-listicka", 412, 36, 8, 0)
    lobby += label("caption", 16, 10, 500, 22, "Caption text") + label("playernum", 600, 12, 180)
    lobby += area("panel", 16, 64, 520, 330)
    # The tabs stand where their labels end: "Players and teams" is wider than the others; the
    # kick tab stays under its frame.
    for i, x in enumerate((16, 172, 300, 412, 544, 676), 1):
        lobby += check("zal%d" % i, x, 40)
    lobby += check("lock", 552, 70) + check("rndpositions", 552, 96) + check("rndsidecol", 552, 122)
    lobby += check("multiside", 552, 148)
    lobby += label("status", 552, 180, 232, 120) + label("joinresult", 552, 306, 232, 36)
    lobby += area("nameedit", 552, 350, 180, 24) + area("chat", 16, 404, 520, 140) + area("chatedit", 16, 556, 180, 24)
    lobby += button("start", 664, 556) + button("leave", 536, 556)
    team = frame("window", 0, 0, 58, 1, "panel") + area("TeamName", 8, 4, 100, 16)
    team += combo("Position", 110, 1) + button("AddComputer", 248, 2, "Button text", "small button")
    team += button("J/L", 318, 2, "Button text", "small button") + label("TeamNum", 392, 4, 40, 16)
    # A side row: the leader's avatar, the status picture, the names, the join button and the closed
    # box on its first line, the colour, nation and position boxes on its second.
    player = frame("window", 0, 0, 58, 4, "panel") + area("avatar", 4, 2, 18, 20) + area("status", 26, 4, 16, 16)
    player += label("Nameteam", 48, 5, 240, 16) + button("Join/Leave", 300, 2, "Button text", "small button")
    player += check("Lock", 376, 4) + combo("Color combo", 22, 24) + combo("Nation combo", 172, 24)
    player += combo("Position combo", 322, 24)
    mapgame = label("hint1", 12, 8, 240) + label("hint2", 12, 62, 240) + area("map", 268, 8, 240, 180)
    mapgame += combo("mapname", 12, 30) + combo("gametyp", 12, 84) + area("content", 12, 196, 496, 124)
    servers = label("hint1", 12, 8, 300) + label("hint2", 348, 8, 160) + area("serverslst", 12, 30, 320, 240)
    servers += area("playerslst", 348, 30, 160, 240) + button("join", 12, 290)
    kick = label("hint1", 12, 8, 300) + area("playerslst", 12, 30, 240, 240) + button("kick", 270, 30)
    clanbase = combo("gametype", 12, 32) + label("hint1", 12, 8, 480) + label("hint2", 12, 120, 480, 36)
    clanbase += area("username", 12, 70, 180, 24) + area("password", 200, 70, 180, 24) + button("login", 390, 69)
    wait = frame("window", 0, 0, 24, 16) + label("caption", 16, 12, 264, 20) + area("listbox", 16, 40, 264, 112)
    wait += button("left", 16, 164) + button("right", 160, 164)
    enterip = frame("window", 0, 0, 20, 6) + area("edit", 30, 16, 180, 24) + button("ok", 8, 58) + button("cancel", 136, 58)
    password = frame("window", 0, 0, 28, 7) + label("password", 16, 10, 328, 18) + area("edit", 90, 34, 180, 24)
    password += button("ok", 120, 70)
    chat = frame("window", 0, 0, 34, 13) + label("caption", 16, 10, 200, 20, "Caption text") + area("edit", 20, 36, 384, 90)
    chat += button("send", 16, 140) + button("change", 148, 140) + button("cancel", 280, 140)
    # The rows start at "player"; the hint, the group buttons, the flag box and OK keep their
    # distance from the window's bottom, which grows with the rows.
    dip = frame("window", 0, 0, 44, 11) + label("caption", 16, 10, 200, 20, "Caption text")
    dip += text("send", 470, 36, 70, 18, "Label text") + text("your attitude", 220, 36, 120, 18, "Label text")
    dip += text("their attitude", 372, 36, 100, 18, "Label text") + area("player", 0, 58, 10, 10)
    dip += label("team", 24, 58, 200, 18) + label("hint", 16, 70, 500, 18)
    for i in range(1, 6):
        dip += button("b%d" % i, 16 + 72 * (i - 1), 96, "Button text", "small button")
    dip += button("ok", 416, 122) + check("check", 16, 126)
    dip_player = frame("window", 0, 0, 64, 1, "panel") + combo("dip1", 200, 1) + label("name", 60, 5, 136, 16)
    dip_player += area("color", 8, 4, 48, 16) + combo("dip2", 352, 1) + check("msgto", 506, 4)
    out = [("Start MultiServer", entry), ("Multi", lobby), ("MultiTeam", team), ("Player", player),
           ("MapGame", mapgame), ("Servers", servers), ("Kick", kick), ("Clanbase", clanbase),
           ("Waitfor", wait), ("enterip", enterip), ("MultiPassword", password), ("MultiChat", chat),
           ("Diplomacie", dip), ("Diplomacie player", dip_player)]
    for section, width, rows in (("MSServers listbox", 320, 14), ("msplayers listbox", 160, 14),
                                 ("irclobbychat listbox", 500, 12), ("irclobbyplayers listbox", 244, 12),
                                 ("Chat listbox", 520, 8), ("Players listbox", 240, 14), ("Waitfor listbox", 264, 6),
                                 ("Servers listbox", 160, 14), ("Location listbox", 130, 6), ("Color listbox", 64, 9),
                                 ("Nation listbox", 88, 4), ("Position listbox", 130, 9), ("MapName listbox", 130, 8),
                                 ("GameTyp listbox", 130, 6), ("GameType listbox", 130, 2)):
        out.append(sized_listbox(section, width, rows))
    for section in ("Location combobox", "Color combobox", "Nation combobox", "Position combobox", "MapName combobox",
                    "GameTyp combobox", "GameType combobox", "Options combobox"):
        out.append(combo_section(section))
    for section in ("Chat edit", "Name edit", "ircchat edit", "enterip edit", "pass edit",
                    "clanbase username", "clanbase password"):
        out.append(edit_section(section))
    # The in-game chat's edit holds five wrapped lines: a frame of list pieces, 384 x 90.
    chat_edit = frame("edit", 0, 0, 62, 13, "list") + text("caption", 6, 4, 372, 82, "Edit text")
    out.append(("MultiChat edit", chat_edit + frame("window", 0, 0, 62, 13, "list")))
    return out


def templates(nation):
    sections = [
        loading_section(640), loading_section(800), loading_section(1024),
        dialog_section("Dialog"), dialog_section("MainMenu", 26, 29 if nation == "Alien" else 30, buttons=(
            "current user", "campaign", "multiplayer", "mods", "options", "credits", "quit", "skirmish")), dialog_section("Log"), dialog_section("LoadForm"),
        dialog_section("TeamForm", 40, 30), dialog_section("ReviewTeamForm", 40, 30), dialog_section("TeamSkillsUp"),
        dialog_section("Speed"),
        dialog_section("Main", 26, 30), dialog_section("P"),
        listbox_section("Help listbox", 14),
        combo_section("Diplomacie combobox"), combo_section("face combobox"),
        combo_section("Toolkit combobox"),
        dialog_section("Toolkit", 40, 30, [button("Start", 24, 150), button("Quit", 160, 150)]),
        listbox_section("Profile listbox", 10), listbox_section("Mods listbox", 10), listbox_section("Load listbox", 10, 40),
        listbox_section("Skirmish listbox", 8), listbox_section("Loglistbox", 14), listbox_section("Toolkit listbox", 4),
        listbox_section("Dialog listbox", 6), listbox_section("Diplomacie listbox", 6),
        listbox_section("face listbox", 6), listbox_section("Options listbox", 6),
        edit_section("Profile edit"), edit_section("Load edit"), edit_section("Toolkit edit"), edit_section("Dialog edit"),
        # The command panel's factory combo boxes, one set for each screen width.
        small_combo_section("640_Factory combobox", "640"), small_combo_section("800_Factory combobox", "800"),
        small_combo_section("1024_Factory combobox"), listbox_section("640_Factory listbox", 6),
        listbox_section("800_Factory listbox", 6), listbox_section("1024_Factory listbox", 6),
        ("Tree", scrollbar("Vscroll", 0, 0, 4) + scrollbar("Hscroll", 0, 0, 4, "hscroll")),
    ]
    sections += front_end_sections(nation)
    sections += screen_sections()
    sections += end_screen_sections()
    sections += team_sections()
    sections += multiplayer_sections()
    out = []
    for name, lines in sections:
        out += ["[TEMPLATE %s]" % name] + lines + ["[end TEMPLATE]", ""]
    return out

def colours():
    out = []
    for i in range(256):
        v = (i * 0x010101) & 0xFFFFFF
        out.append("%d %d %d %d" % (v, v, v, v))
    for name, c, font in STYLES:
        out += [name, "%d %d %d %d" % c] + ['"%s"' % font] * 4 + [""]
    return out

def layouts():
    # name, then groups: (look, left, top, width, height)
    entries = [
        ("Toolkit gallery", [(1, 148, 108, 504, 384)]),
        ("Toolkit gallery label", [(1, 24, 280, 220, 20), (2, 24, 284, 220, 20)]),
        # The demo menu's named controls, and where the message log stands in the face panel.
        ("MainMenuTech1", [(1, 0, 60, 200, 20)]), ("MainMenuTech2", [(1, 0, 90, 200, 20)]),
        ("Temb", [(1, 0, 120, 200, 20)]), ("MainMenuQuitBtn", [(1, 0, 560, 200, 25)]),
        ("MainMenuNewProfBtn", [(1, 500, 240, 200, 20)]), ("MainMenuNewProfEd", [(1, 500, 210, 200, 20)]),
        ("MainMenuProfLst", [(1, 500, 30, 200, 170)]), ("MainMenuTestLst", [(1, 250, 30, 200, 250)]),
        ("MainMenuLoadSavedGame", [(1, 0, 180, 200, 20)]), ("MainMenuLoadGame", [(1, 250, 290, 200, 20)]),
        ("MainMenuCampaign", [(1, 0, 210, 200, 20)]), ("MainMenuMPLayerBtn", [(1, 0, 240, 200, 20)]),
        ("LogForm", [(1, 3, 0, 0, 0)]),
        # The picture area of the receiver's and the e-mail's sequence forms.
        ("AsciiArea", [(1, 80, 60, 640, 480)]),
    ]
    # The game screen for the screen widths 1024 (look 1 and, copied, 2..9), 800 (looks 4..6) and
    # 640 (looks 7..9): the view's top and the height of the bottom panels, the tool bar's buttons,
    # the speed bar and the selection buttons on the command panel, the log button (on the command
    # panel left of its buttons, clear of the factory's boxes and of the face boxes), the hint panel,
    # the face boxes inside the face panel, the chat and status line above the command panel, the
    # map picture inside the minimap and the command buttons' grid.
    # The factory's boxes take the command panel's whole width below its buttons; the selection
    # buttons and the log button stand in the panel's top left corner, left of the buttons.
    sizes = {  # look: (toolbar, bottom, button width, pause x, speed x, undo x, undo y, log x, log y, hint, face h, line, map)
        1: (32, 150, 84, 470, 176, 6, 8, 246, 640, (780, 400, 244, 180), 134, (250, 556, 500), (12, 12, 220, 156)),
        4: (28, 118, 70, 390, 138, 6, 8, 196, 504, (610, 300, 190, 140), 102, (196, 428, 400), (10, 10, 170, 120)),
        7: (24, 96, 56, 310, 110, 4, 6, 154, 408, (490, 240, 150, 112), 80, (156, 340, 300), (8, 8, 134, 96)),
    }
    game = {}
    def put(name, look, values):
        game.setdefault(name, []).append((look,) + tuple(values))
    for look in (1, 4, 7, 8, 9):
        t, bottom, bw, pause, speed, undox, undo, logx, logy, hint, faceh, line, mapr = sizes[7 if look >= 7 else look]
        width = {1: 1024, 4: 800}.get(look, 640)
        put("gamescreen", look, (0, t, width, bottom))
        for i in range(5):
            put("ToolBarButton%d" % (i + 1), look, (6 + i * (bw + 6), 4, bw, t - 8))
        put("PauseBtn", look, (pause, 4, t - 8, t - 8))
        put("Speed", look, (speed, 8, 16, 100))
        put("SelectionUndo", look, (undox, undo, 22, 22))
        put("SelectionRedo", look, (undox + 24 + (2 if look == 1 else 0), undo, 22, 22))
        put("LogButton", look, (logx, logy, 22, 22))
        put("HintPanel", look, hint)
        put("FacePanel", look, (8, 8, 8, faceh))
        put("CommPanelHint", look, line + (40,))
        put("Minimap", look, mapr)
        # The command buttons' grid in the command panel and the icons' size in Buttons.tga.
        grid = {1: (60, 6, 30, 30), 4: (56, 4, 24, 24)}.get(look, (54, 4, 18, 18))
        put("CommButtons", look, grid)
        put("CommButtonsSize", look, (0, 0, grid[2], grid[3]))
        # The factory's four combo boxes below each other (rows 0..3) under the first three rows of
        # buttons, to the panel's foot; the turret's weapon box in the lowest row. The factory's
        # buttons keep to those three rows, so the boxes hide none of them; at 640 they end left of
        # the speed bar. Each box is one pixel lower than its row (the pictures' sizes).
        combos = {1: (4, 96, 192, 18), 4: (4, 76, 152, 14)}.get(look, (2, 58, 106, 11))
        put("CommPanelCombos", look, combos)
        put("CommPanelTurretComboBox", look, (combos[0], combos[1] + 3 * combos[3], combos[2], combos[3]))
        # The resource panel's columns in each row (the panel is the info panel's width + 20).
        f = {1: 1.0, 4: 190 / 240}.get(look, 150 / 240)
        for name, r in (("ResourcePanelMaterial1", (12, 8, 50, 14)), ("ResourcePanelMaterial2", (66, 8, 50, 14)),
                        ("ResourcePanelMaterial3", (120, 8, 50, 14)), ("ResourcePanelEnergy", (176, 8, 80, 14))):
            put(name, look, tuple(int(round(v * f)) for v in r))
    # The info panel's fields at 1024 (240 x 168), scaled down for the smaller panels.
    info = {
        "IP Human Face": (14, 16, 56, 70), "IP Human SkillsIcons": (14, 96, 12, 56),
        "IP Human SkillBars": (30, 96, 44, 56), "IP Human ParamsIcons": (80, 96, 150, 18),
        "IP Human ParamsValues": (80, 116, 150, 14),
        "IP Vehicle Face": (14, 16, 64, 51), "IP VehicleDriver Face": (14, 96, 40, 50),
        "IP Vehicle ParamsIcons": (80, 100, 150, 18), "IP Vehicle ParamsValues": (80, 120, 150, 14),
        "IP Building Face": (14, 16, 56, 56), "IP Building Name": (80, 14, 150, 14),
        "IP Icon Building Level": (80, 32, 16, 16), "IP Building LevelValue": (100, 34, 36, 14),
        "IP Icon Building Defend": (140, 32, 16, 16), "IP Building DefendValue": (160, 34, 60, 14),
        "IP Icon Building Power": (80, 52, 16, 16), "IP Building PowerValue": (100, 54, 56, 14),
        "IP Icon Building Occupation": (160, 52, 16, 16), "IP Building OccupationValue": (180, 54, 50, 14),
        "IP Building ParamsIcons": (80, 128, 90, 18), "IP Building ParamsValues": (80, 148, 90, 14),
        "IP Building CommButtonsSize": (0, 0, 18, 18),
        # The factory page: the extensions under the face, the vehicle being built with its names,
        # the queue in a row; the laboratory page: its modules, the research and its queue.
        "IP Building FactoryVehicle": (80, 72, 28, 22),
        "IP Building LabIcon1": (14, 76, 18, 18), "IP Building LabIcon2": (34, 76, 18, 18),
        "IP Building LabResIcon": (80, 72, 18, 18), "IP Building LabResText1": (102, 72, 128, 14),
        "IP Building LabResText2": (102, 86, 128, 14),
    }
    for i in range(5):
        info["IP Building FactoryExt%d" % (i + 1)] = (14 + 20 * (i % 3), 76 + 20 * (i // 3), 18, 18)
        info["IP Building FactoryQueue%d" % (i + 1)] = (80 + 30 * i, 118, 28, 22)
    for i in range(3):
        info["IP Building FactoryVehicleText%d" % (i + 1)] = (112, 72 + 14 * i, 118, 14)
    for i in range(4):
        for prefix in ("Human", "Vehicle", "Building"):
            info["IP %s Line%d" % (prefix, i + 1)] = (80, 14 + 16 * i, 150, 14)
    for i in range(2):
        info["IP Human Desc%d" % (i + 1)] = (80, 14 + 16 * i, 150, 14)
    for i in range(5):
        info["IP Vehicle Desc%d" % (i + 1)] = (80, 14 + 16 * i, 150, 14)
    for i in range(3):
        info["IP Building Desc%d" % (i + 1)] = (80, 74 + 16 * i, 150, 14)
    for bar in ("Build", "Upgrade", "Construct", "Research", "PlaceWeapon"):
        info["IP ProgressBar " + bar] = (80, 150, 140, 10)
    # The factory page at each width, in lines of the page's font (14 pixels at 1024):
    # the vehicle being built with the rest of the queue in a row, under it the names of its parts,
    # the first (chassis and engine) in two lines (below 1024 in lines of 10 pixels of the narrow
    # font); the bars at the panel's foot.
    factory = {
        1: dict(vehicle=(80, 72, 28, 22), step=30, texts=((80, 95, 150, 28), (80, 123, 150, 14), (80, 137, 150, 14)),
                bar=(80, 152, 140, 10)),
        4: dict(vehicle=(63, 56, 22, 17), step=24, texts=((63, 75, 119, 20), (63, 95, 119, 10), (63, 105, 119, 10)),
                bar=(63, 117, 111, 8)),
        7: dict(vehicle=(50, 44, 18, 14), step=19, texts=((50, 58, 95, 20), (50, 78, 95, 10), (50, 88, 95, 10)),
                bar=(50, 99, 88, 4)),
    }
    for name, r in info.items():
        for look in (1, 4, 7, 8, 9):
            page = factory[7 if look >= 7 else look]
            f = {1: 1.0, 4: 190 / 240}.get(look, 150 / 240)
            values = tuple(int(round(v * f)) for v in r)
            if name == "IP Building FactoryVehicle":
                values = page["vehicle"]
            elif name.startswith("IP Building FactoryQueue"):
                x, y, w, h = page["vehicle"]
                values = (x + page["step"] * int(name[-1]), y, w, h)
            elif name.startswith("IP Building FactoryVehicleText"):
                values = page["texts"][int(name[-1]) - 1]
            elif name.startswith("IP ProgressBar "):
                values = page["bar"]
            put(name, look, values)
    entries += sorted(game.items())
    out = []
    for name, groups in entries:
        out += [name, str(len(groups))]
        for g in groups:
            out += [str(g[0]), "%d %d %d %d" % g[1:]]
        out.append("")
    return out

def hint_definitions():
    # Slots: 0 general and weapon hints, 1 sightings, 2 unit events, 3 the scripts' hints. The
    # pictures, drawn by "zktool pictures", hold their frames one below the other.
    out = ["fileformat 1", ""]
    for slot, name, frames, speed, loop in ((0, "general", 4, 4, 1), (1, "sighting", 4, 6, 0), (2, "unit", 4, 5, 1),
                                            (3, "script", 4, 3, 0)):
        out += ["id %d" % slot, "filename Hints\\%s.tga" % name, "animcount %d" % frames, "speed %d" % speed,
                "loop %d" % loop, ""]
    return out

os.makedirs(OUT, exist_ok=True)
write("UIColors.txt", colours())
write("ui.txt", layouts())
for n in NATIONS:
    write("HintDef%s.txt" % n, hint_definitions())
    write("UIDlg%s.txt" % n, templates(n))
    write("UIComp%s.txt" % n, components())
