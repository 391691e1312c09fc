#!/usr/bin/env python3
"""Draws the demo art pack: the 26 .ANS files of the viewer's menu.

Four artists, four styles:
  karst   (KA-01 .. KA-15)  chunky block-letter logos in gradients, drop shadows, BBS ads
  lumen   (LU-01 .. LU-06)  scenery in soft shades: skies, moons, cities, the palette
  mordant (MO-01 .. MO-03)  dark line art: a tall scroller, a piece drawn by cursor moves,
                            and one that leaves its colours bleeding at the end
  nebbia  (NE-01 .. NE-02)  fog textures in rows of exactly 80 characters

Each file is code page 437 text with CR LF line ends and ANSI.SYS escape
sequences (only those the DOS driver knows: SGR 0, 1, 5, 7, 30-37, 40-47,
cursor moves and positions, erase, save and restore), then a Ctrl-Z and a
128-byte SAUCE record with title, author, group and date.

Run from anywhere: python3 pack/make_pack.py (--check compares the files with
what it would draw and checks their bytes). Only the standard library.
"""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ESC = "\x1b["
GROUP = "zELK"

# VGA colour number to the digit of its ANSI SGR code (30+ / 40+).
ANSI_OF_VGA = [0, 4, 2, 6, 1, 5, 3, 7]


def attr(fg, bg=0, blink=False):
    return (fg & 15) | ((bg & 7) << 4) | (0x80 if blink else 0)


# --- cells -------------------------------------------------------------------


class Art:
    """A grid of (character, attribute) cells, 80 wide, `height` tall; blank is black."""

    def __init__(self, height=24):
        self.height = height
        self.rows = [[(" ", 0x07)] * 80 for _ in range(height)]

    def put(self, col, row, ch, a):
        """col, row are 0-based; writes off the grid are dropped."""
        if 0 <= col < 80 and 0 <= row < self.height:
            self.rows[row][col] = (ch, a)

    def get(self, col, row):
        return self.rows[row][col]

    def text(self, col, row, s, a):
        for i, ch in enumerate(s):
            self.put(col + i, row, ch, a)

    def centre(self, row, s, a):
        self.text((80 - len(s)) // 2, row, s, a)

    def fill(self, c0, r0, c1, r1, ch, a):
        for r in range(r0, r1):
            for c in range(c0, c1):
                self.put(c, r, ch, a)


class Pixels:
    """Square pixels drawn as half blocks: pixel (x, y) is the top or bottom half of
    cell (x, y // 2). Colours are 0-15; None is transparent."""

    def __init__(self, art):
        self.art = art
        self.px = {}

    def set(self, x, y, colour):
        if 0 <= x < 80 and 0 <= y < 2 * self.art.height:
            self.px[(x, y)] = colour

    @staticmethod
    def halves(ch, a):
        """The colours a cell shows in its top and bottom halves; a shade counts as
        its background."""
        fg, bg = a & 15, a >> 4 & 7
        return {"█": (fg, fg), "▀": (fg, bg), "▄": (bg, fg)}.get(ch, (bg, bg))

    def flush(self):
        cells = {}
        for (x, y), c in self.px.items():
            cells.setdefault((x, y // 2), [None, None])[y % 2] = c
        for (x, row), (top, bottom) in cells.items():
            # a half left transparent keeps the colour that half showed before
            under_top, under_bottom = self.halves(*self.art.get(x, row))
            if top is None:
                top = under_top
            if bottom is None:
                bottom = under_bottom
            if top == bottom:
                self.art.put(x, row, "█" if top else " ", attr(top))
            elif bottom < 8:
                self.art.put(x, row, "▀", attr(top, bottom))
            elif top < 8:
                self.art.put(x, row, "▄", attr(bottom, top))
            elif bottom == 15 and top != 8:
                # white's dark twin is grey, a speck beside a bright colour (under
                # a dark grey shadow it reads as shade): the other colour takes
                # the whole cell
                self.art.put(x, row, "█", attr(top))
            else:
                # two bright colours cannot share a cell: the nearer dark one below
                self.art.put(x, row, "▀", attr(top, bottom - 8))
        self.px = {}


# --- a 5x7 pixel font, drawn for this pack ------------------------------------

FONT = {
    "A": ".###.|#...#|#...#|#####|#...#|#...#|#...#",
    "B": "####.|#...#|#...#|####.|#...#|#...#|####.",
    "C": ".###.|#...#|#....|#....|#....|#...#|.###.",
    "D": "####.|#...#|#...#|#...#|#...#|#...#|####.",
    "E": "#####|#....|#....|####.|#....|#....|#####",
    "F": "#####|#....|#....|####.|#....|#....|#....",
    "G": ".###.|#...#|#....|#.###|#...#|#...#|.####",
    "H": "#...#|#...#|#...#|#####|#...#|#...#|#...#",
    "I": ".###.|..#..|..#..|..#..|..#..|..#..|.###.",
    "J": "..###|...#.|...#.|...#.|...#.|#..#.|.##..",
    "K": "#...#|#..#.|#.#..|##...|#.#..|#..#.|#...#",
    "L": "#....|#....|#....|#....|#....|#....|#####",
    "M": "#...#|##.##|#.#.#|#.#.#|#...#|#...#|#...#",
    "N": "#...#|#...#|##..#|#.#.#|#..##|#...#|#...#",
    "O": ".###.|#...#|#...#|#...#|#...#|#...#|.###.",
    "P": "####.|#...#|#...#|####.|#....|#....|#....",
    "Q": ".###.|#...#|#...#|#...#|#.#.#|#..#.|.##.#",
    "R": "####.|#...#|#...#|####.|#.#..|#..#.|#...#",
    "S": ".####|#....|#....|.###.|....#|....#|####.",
    "T": "#####|..#..|..#..|..#..|..#..|..#..|..#..",
    "U": "#...#|#...#|#...#|#...#|#...#|#...#|.###.",
    "V": "#...#|#...#|#...#|#...#|#...#|.#.#.|..#..",
    "W": "#...#|#...#|#...#|#.#.#|#.#.#|##.##|#...#",
    "X": "#...#|#...#|.#.#.|..#..|.#.#.|#...#|#...#",
    "Y": "#...#|#...#|.#.#.|..#..|..#..|..#..|..#..",
    "Z": "#####|....#|...#.|..#..|.#...|#....|#####",
    "0": ".###.|#...#|#..##|#.#.#|##..#|#...#|.###.",
    "1": "..#..|.##..|..#..|..#..|..#..|..#..|.###.",
    "2": ".###.|#...#|....#|...#.|..#..|.#...|#####",
    "3": "####.|....#|....#|.###.|....#|....#|####.",
    "4": "...#.|..##.|.#.#.|#..#.|#####|...#.|...#.",
    "5": "#####|#....|####.|....#|....#|#...#|.###.",
    "6": ".###.|#....|#....|####.|#...#|#...#|.###.",
    "7": "#####|....#|...#.|..#..|.#...|.#...|.#...",
    "8": ".###.|#...#|#...#|.###.|#...#|#...#|.###.",
    "9": ".###.|#...#|#...#|.####|....#|....#|.###.",
    " ": ".....|.....|.....|.....|.....|.....|.....",
    "!": "..#..|..#..|..#..|..#..|..#..|.....|..#..",
    ".": ".....|.....|.....|.....|.....|.....|..#..",
    "-": ".....|.....|.....|.###.|.....|.....|.....",
}


def word_bitmap(word, sx, sy, gap):
    """The word as a set of pixels, each font pixel sx wide and sy tall."""
    on = set()
    x0 = 0
    for ch in word:
        rows = FONT[ch].split("|")
        for fy, line in enumerate(rows):
            for fx, bit in enumerate(line):
                if bit == "#":
                    for dx in range(sx):
                        for dy in range(sy):
                            on.add((x0 + fx * sx + dx, fy * sy + dy))
        x0 += 5 * sx + gap
    return on, x0 - gap, 7 * sy


def draw_logo(art, word, x, y, sx, sy, gap, ramp, shadow=8, bold=True):
    """A block word at pixel (x, y): strokes thickened by one pixel, coloured by
    height from `ramp`, a light top edge and a darker right edge on every stroke,
    and a shadow two pixels down and right."""
    on, w, h = word_bitmap(word, sx, sy, gap)
    if bold:
        on = on | {(px + 1, py) for (px, py) in on}
        w += 1
    p = Pixels(art)
    if shadow is not None:
        for (px, py) in on:
            p.set(x + px + 2, y + py + 2, shadow)
    for (px, py) in on:
        step = py * len(ramp) // h
        if (px, py - 1) not in on:
            step = 0
        elif (px + 1, py) not in on:
            step += 2
        p.set(x + px, y + py, ramp[min(len(ramp) - 1, step)])
    p.flush()
    return w, h


class Rand:
    """A small linear congruential generator, so the pack is the same on every run."""

    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF

    def next(self):
        self.s = (self.s * 1103515245 + 12345) & 0x7FFFFFFF
        return self.s

    def chance(self, p):
        return (self.next() % 10000) < p * 10000

    def pick(self, seq):
        return seq[self.next() % len(seq)]


# Shades from dark to light between a background colour and a brighter one.
def tones(bg, fg):
    return [(" ", attr(0, bg)), ("░", attr(fg, bg)), ("▒", attr(fg, bg)), ("▓", attr(fg, bg))]


def ramp_tones(pairs):
    """A long dark-to-light ramp of cells from a list of (bg, fg) steps."""
    out = []
    for bg, fg in pairs:
        out += tones(bg, fg)
    return out


BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def dithered(level, col, row, steps):
    """A tone index for a fractional level (0..len(steps)-1), ordered dither."""
    base = int(level)
    frac = level - base
    if frac * 16 > BAYER[row % 4][col % 4] + 0.5:
        base += 1
    return steps[max(0, min(len(steps) - 1, base))]


# --- the ANSI encoder ----------------------------------------------------------


def sgr(cur, new):
    """The SGR sequence that takes the driver's attribute from cur to new (ANSI.SYS has
    no code that clears bold or blink alone: those need a reset)."""
    parts = []
    if (cur & 0x08 and not new & 0x08) or (cur & 0x80 and not new & 0x80):
        parts.append("0")
        cur = 0x07
    if new & 0x08 and not cur & 0x08:
        parts.append("1")
    if new & 0x80 and not cur & 0x80:
        parts.append("5")
    if (new & 7) != (cur & 7):
        parts.append(str(30 + ANSI_OF_VGA[new & 7]))
    if (new >> 4 & 7) != (cur >> 4 & 7):
        parts.append(str(40 + ANSI_OF_VGA[new >> 4 & 7]))
    return ESC + ";".join(parts) + "m" if parts else ""


def visible_attr(ch, a, cur):
    """The attribute a cell needs: a blank ignores its foreground, a full block its
    background, so the encoder keeps whatever is current there."""
    if ch == " " and not a & 0x80:
        return (a & 0x70) | (cur & 0x8F)
    if ch == "█":
        return (a & 0x8F) | (cur & 0x70)
    return a


def encode(art, clear=True, skip_blanks=True):
    """The art as the bytes an ANSI editor saves: each row up to its last visible
    cell, runs of black blanks skipped with a cursor move, CR LF after every row
    shorter than 80; a row of exactly 80 cells ends by the driver's wrap."""
    out = [ESC + "0m"]
    if clear:
        out.append(ESC + "2J")
    cur = 0x07
    for row in art.rows:
        def blank(cell):
            return cell[0] == " " and not cell[1] & 0xF0

        end = 80
        while end > 0 and blank(row[end - 1]):
            end -= 1
        col = 0
        while col < end:
            ch, a = row[col]
            if skip_blanks and blank(row[col]):
                run = col
                while run < end and blank(row[run]):
                    run += 1
                if run - col >= 4:
                    out.append(ESC + "%dC" % (run - col))
                    col = run
                    continue
            a = visible_attr(ch, a, cur)
            if a != cur:
                out.append(sgr(cur, a))
                cur = a
            out.append(ch)
            col += 1
        if end < 80:
            # a line feed at the bottom scrolls in a row of the current colours:
            # make that black first
            if cur & 0xF0:
                out.append(ESC + "0m")
                cur = 0x07
            out.append("\r\n")
    out.append(ESC + "0m")
    return "".join(out)


def sauce(title, author, date, data_size, lines):
    def field(s, n):
        b = to_cp437(s)[:n]
        return b + b" " * (n - len(b))

    rec = b"SAUCE00" + field(title, 35) + field(author, 20) + field(GROUP, 20) + date.encode("ascii")
    rec += data_size.to_bytes(4, "little") + bytes([1, 1])  # character data, ANSi
    rec += (80).to_bytes(2, "little") + lines.to_bytes(2, "little") + bytes(4)
    rec += bytes([0, 0]) + b"IBM VGA".ljust(22, b"\0")
    assert len(rec) == 128
    return rec


# The pictures that the VGA font shows for the control codes 01h-1Fh and 7Fh;
# Python's cp437 codec has only the bytes 20h-7Eh and 80h-FFh as glyphs.
LOW_GLYPHS = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def to_cp437(text):
    out = bytearray()
    for ch in text:
        i = LOW_GLYPHS.find(ch)
        if i >= 0:
            out.append(i + 1)
        elif ch == "⌂":
            out.append(0x7F)
        else:
            out += ch.encode("cp437")
    return bytes(out)


PIECES = {}  # file name -> (bytes, author)


def save(name, text, title, author, date, lines):
    data = to_cp437(text)
    PIECES[name] = (data + b"\x1a" + sauce(title, author, date, len(data), lines), author)


def signature(art, row, handle, colours=(8, 7, 8)):
    a, b, c = colours
    s = handle + "!zELK"
    col = 79 - len(s)
    art.text(col, row, handle, attr(b))
    art.text(col + len(handle), row, "!", attr(a))
    art.text(col + len(handle) + 1, row, "zELK", attr(c))


# --- karst: block logos ----------------------------------------------------------

RAMPS = {
    "ice": [15, 11, 11, 3, 3, 9, 1],
    "fire": [15, 14, 14, 6, 12, 4, 4],
    "toxic": [15, 10, 10, 2, 2, 2],
    "violet": [15, 13, 13, 5, 9, 1],
    "gold": [15, 14, 14, 6, 6, 4],
    "steel": [15, 7, 7, 8, 8],
    "rose": [15, 12, 13, 5, 4],
    "sea": [11, 11, 3, 9, 1, 1],
    "lime": [15, 10, 14, 6, 2],
    "dusk": [15, 13, 12, 4, 5, 1],
}

KARST = [
    # file, word, ramp, subtitle, layout
    ("KA-01.ANS", "ZELK", "ice", "art pack nine  -  twenty-six files, four hands", "frame"),
    ("KA-02.ANS", "KARST", "steel", "the one who draws the blocks", "bars"),
    ("KA-03.ANS", "DUSK", "dusk", "dusk haven bbs  -  two nodes  -  28800  -  open all night", "ad"),
    ("KA-04.ANS", "ORBIT", "sea", "orbit station  -  sysop hollis  -  files and fidonet", "ad"),
    ("KA-05.ANS", "NOVA", "fire", "for the nova demo party, spring 1995", "frame"),
    ("KA-06.ANS", "HAVEN", "lime", "a logo for haven, who asked nicely", "pillar"),
    ("KA-07.ANS", "TIDAL", "sea", "tidal wave bbs  -  the coast's oldest board", "bars"),
    ("KA-08.ANS", "EMBER", "fire", "ember  -  warm colours for a cold winter", "pillar"),
    ("KA-09.ANS", "FROST", "ice", "frost  -  the same letters, colder", "frame"),
    ("KA-10.ANS", "VOID", "violet", "the void bbs  -  3 nodes  -  no ratios", "ad"),
    ("KA-11.ANS", "QUILL", "gold", "for quill, who wrote the viewer you are using", "bars"),
    ("KA-12.ANS", "LUMEN", "rose", "a logo for lumen, pack-mate and painter", "pillar"),
    ("KA-13.ANS", "NEBBIA", "steel", "a logo for nebbia, who lives in the fog", "frame"),
    ("KA-14.ANS", "SPIRE", "toxic", "spire bbs  -  the tallest board in town", "ad"),
    ("KA-15.ANS", "1995", "gold", "that was the year  -  see you in the next pack", "bars"),
]


def shade_frame(art, top, bottom, colour_dark, colour_light):
    """A frame of shades: dark outside, lighter inside, with rounded corners."""
    for col in range(2, 78):
        art.put(col, top, "▄", attr(colour_dark))
        art.put(col, bottom, "▀", attr(colour_dark))
    for row in range(top + 1, bottom):
        art.put(1, row, "▐", attr(colour_dark))
        art.put(2, row, "░", attr(colour_light))
        art.put(77, row, "░", attr(colour_light))
        art.put(78, row, "▌", attr(colour_dark))


def karst_piece(index, file, word, ramp_name, subtitle, layout):
    art = Art(24)
    ramp = RAMPS[ramp_name]
    dark = ramp[-1]
    rnd = Rand(index * 7919)
    sx, sy, gap = 2, 3, 2
    _, w, h = word_bitmap(word, sx, sy, gap)
    if w > 72:
        sx, gap = 2, 1
        _, w, h = word_bitmap(word, sx, sy, gap)
    x = (80 - (w + 1 + 2)) // 2  # centred with its thickening and its shadow
    y = 6  # pixel row: cell row 3
    if layout == "pillar":
        x = 4
    if layout == "frame":
        shade_frame(art, 1, 22, dark, 8)
        # star dust inside the frame
        for _ in range(40):
            c, r = 4 + rnd.next() % 72, 2 + rnd.next() % 19
            art.put(c, r, rnd.pick("··∙.+"), attr(rnd.pick([8, 8, 7])))
    bar_colour = next((c for c in reversed(ramp) if 0 < c < 8 and c != 7), 1)
    if layout == "bars":
        # horizontal shaded bars behind the logo
        for r in range(3, 14):
            level = abs(r - 8) / 5 * 3
            for c in range(80):
                ch, a = dithered(3 - level, c, r, tones(0, bar_colour))
                if ch != " ":
                    art.put(c, r, ch, a)
    if layout == "pillar":
        for r in range(1, 23):
            for c in range(66, 78):
                t = abs(c - 71.5) / 6.5 * 3
                ch, a = dithered(3 - t, c, r, tones(0, 8))
                art.put(c, r, ch, a)
        for i, ch in enumerate("karst"):
            art.put(71, 6 + 2 * i, ch.upper(), attr(15, 0))
    # a grey shadow, but blue under the grey letters it would vanish behind
    draw_logo(art, word, x, y, sx, sy, gap, ramp, shadow=1 if ramp_name == "steel" else 8)
    logo_bottom = (y + h) // 2 + 1
    if layout == "ad":
        # an info box under the logo, like a board's login screen
        top = logo_bottom + 1
        art.put(8, top, "╔", attr(dark if dark < 8 else 8))
        art.put(71, top, "╗", attr(dark if dark < 8 else 8))
        art.put(8, top + 4, "╚", attr(dark if dark < 8 else 8))
        art.put(71, top + 4, "╝", attr(dark if dark < 8 else 8))
        for c in range(9, 71):
            art.put(c, top, "═", attr(8))
            art.put(c, top + 4, "═", attr(8))
        for r in range(top + 1, top + 4):
            art.put(8, r, "║", attr(8))
            art.put(71, r, "║", attr(8))
        parts = subtitle.split("  -  ")
        for i, p in enumerate(parts[:3]):
            art.text(11, top + 1 + i, "■" if i == 0 else "·", attr(ramp[1]))
            art.text(13, top + 1 + i, p, attr(15 if i == 0 else 7))
        art.text(50, top + 2, "call", attr(8))
        art.text(55, top + 2, "555-0%03d" % (100 + index * 37 % 900), attr(ramp[1]))
    elif layout == "pillar":
        art.text(4, logo_bottom + 1, subtitle, attr(7))
    else:
        art.centre(logo_bottom + 1, subtitle, attr(7))
    signature(art, 23 if layout != "frame" else 23, "karst")
    title = "%s logo" % word.lower() if layout != "ad" else "%s bbs ad" % word.lower()
    save(file, encode(art), title, "karst", "199501%02d" % (index + 2), 24)


# --- lumen: scenery in soft shades ------------------------------------------------


def sky(art, rows, steps, rnd=None, stars=0):
    """A vertical gradient over `rows`, dithered between tone steps."""
    n = len(rows)
    for i, r in enumerate(rows):
        level = i / max(1, n - 1) * (len(steps) - 1)
        for c in range(80):
            art.put(c, r, *dithered(level, c, r, steps))
    if rnd:
        for _ in range(stars):
            c, r = rnd.next() % 80, rows[0] + rnd.next() % (n // 2 + 1)
            if art.get(c, r)[0] == " ":
                art.put(c, r, rnd.pick("·∙.*"), attr(rnd.pick([7, 15, 8]), art.get(c, r)[1] >> 4 & 7))


def disc(p, cx, cy, r, colour_of):
    for y in range(int(cy - r) - 1, int(cy + r) + 2):
        for x in range(int(cx - r * 1.0) - 1, int(cx + r) + 2):
            d = math.hypot(x - cx, y - cy)
            if d <= r:
                c = colour_of(x, y, d)
                if c is not None:
                    p.set(x, y, c)


def lumen_moon(art):
    rnd = Rand(11)
    sky(art, range(0, 15), ramp_tones([(0, 1), (1, 9)]), rnd, stars=60)
    p = Pixels(art)

    def moon(x, y, d):
        crater = math.hypot(x - 57, y - 9) < 2.2 or math.hypot(x - 63, y - 15) < 3 or math.hypot(x - 55, y - 16) < 1.5
        if d > 7.2:
            return 7
        return 7 if crater else 15

    disc(p, 60, 12, 8, moon)
    # the shore: low hills
    for x in range(80):
        top = 30 + int(2 * math.sin(x / 9.0) + 1.5 * math.sin(x / 3.7))
        for y in range(top, 32):
            p.set(x, y, 0)
    p.flush()
    # the sea with the moon's road on it
    for r in range(16, 24):
        for c in range(80):
            wave = (c + 3 * r) % 7 == 0 or (c * 2 + r) % 11 == 0
            near = abs(c - 60) < (r - 14) * 1.6
            if near and (c + r) % 2 == 0:
                art.put(c, r, "▀" if r % 2 else "▄", attr(15 if abs(c - 60) < 3 else 7, 1))
            elif wave:
                art.put(c, r, "─" if r % 2 else "~", attr(9, 1))
            else:
                art.put(c, r, " ", attr(0, 1))
    art.text(3, 2, "moonrise", attr(15, 0))
    art.text(3, 3, "over still water", attr(9, 0))
    return "moonrise"


def lumen_sunset(art):
    steps = [(" ", attr(0, 1)), ("░", attr(5, 1)), ("▒", attr(5, 1)), ("▓", attr(5, 1)), (" ", attr(0, 5)),
             ("░", attr(12, 5)), ("▒", attr(12, 5)), ("▓", attr(12, 4)), (" ", attr(0, 4)), ("░", attr(14, 4)),
             ("▒", attr(14, 4)), ("▓", attr(14, 6)), (" ", attr(0, 6))]
    sky(art, range(0, 14), steps)
    p = Pixels(art)
    disc(p, 40, 21, 8, lambda x, y, d: (15 if d < 4 else 14) if y < 28 else None)
    # mountains, two layers
    for x in range(80):
        far = 24 + int(2.5 * math.sin(x / 7.0) + 1.5 * math.cos(x / 3.1))
        near = 26 + int(1.5 * math.sin(x / 5.0 + 1) + 1.0 * math.cos(x / 2.3))
        for y in range(far, 28):
            p.set(x, y, 4 if y < near else 0)
        for y in range(near, 28):
            p.set(x, y, 0)
    p.flush()
    for r in range(14, 24):
        for c in range(80):
            glow = abs(c - 40) < 9 - (r - 14) * 0.5
            ripple = (c * 3 + r * 7) % 5
            if glow and ripple < 2:
                art.put(c, r, "▄" if ripple else "─", attr(14 if abs(c - 40) < 4 else 12, 0))
            elif ripple == 0 and (c + r) % 3 == 0:
                art.put(c, r, "─", attr(4, 0))
            else:
                art.put(c, r, " ", attr(0, 0))
    art.text(2, 15, "the last of the light", attr(12, 0))
    return "sunset"


def lumen_aurora(art):
    """Curtains of light over a snowfield: rays that hang from a wavy upper edge,
    brightest near it, fading downwards into a magenta hem."""
    rnd = Rand(23)
    for r in range(18):
        for c in range(80):
            art.put(c, r, " ", attr(0, 0))
    for _ in range(45):
        c, r = rnd.next() % 80, rnd.next() % 17
        art.put(c, r, rnd.pick("·∙.*"), attr(rnd.pick([8, 7, 15])))
    glow = [(" ", attr(0, 0)), ("░", attr(2, 0)), ("▒", attr(2, 0)), ("▓", attr(2, 0)), ("▒", attr(10, 2)),
            ("▓", attr(10, 2)), ("█", attr(10)), ("▓", attr(15, 2))]
    hem = [(" ", attr(0, 0)), ("░", attr(5, 0)), ("▒", attr(5, 0)), ("░", attr(13, 5))]
    for curtain, (base, amp, length, phase) in enumerate([(2.5, 1.5, 9, 0.0), (6.0, 2.0, 7, 2.1)]):
        for c in range(80):
            top = base + amp * math.sin(c / 9.0 + phase) + 0.7 * math.sin(c / 3.1 + phase)
            ray = 0.55 + 0.45 * math.sin(c * 1.7 + phase) ** 2  # the vertical streaks
            for r in range(int(top), min(18, int(top + length) + 1)):
                depth = (r - top) / length
                if depth < 0 or depth > 1:
                    continue
                level = (1 - depth) ** 1.4 * ray * (len(glow) - 1)
                if depth > 0.8:
                    ch, a = dithered((1 - depth) / 0.2 * (len(hem) - 1) * ray, c, r, hem)
                else:
                    ch, a = dithered(level, c, r, glow)
                if ch != " " and (curtain == 0 or art.get(c, r)[0] in " ·∙.*"):
                    art.put(c, r, ch, a)
    # a low blue glow on the horizon, for the pines to stand against
    for r in range(12, 17):
        for c in range(80):
            if art.get(c, r)[0] in " ·∙.*":
                ch, a = dithered((r - 11) / 5 * 3, c, r, tones(0, 1))
                if ch != " ":
                    art.put(c, r, ch, a)
    # the far shore, then snow and pines
    for c in range(80):
        art.put(c, 17, "▄", attr(8 if (c // 6) % 3 else 7))
    for r in range(18, 24):
        for c in range(80):
            art.put(c, r, "▓" if (c + r) % 5 else "▒", attr(15, 7))
    for base in [5, 14, 22, 47, 55, 61, 70, 76]:
        h = 4 + base % 3
        for i in range(h):
            half = (i + 1) // 2
            for c in range(base - half, base + half + 1):
                art.put(c, 17 - h + i + 1, "█" if i < h - 1 else "▀", attr(0, 7) if i == h - 1 else attr(0))
        art.put(base, 18, "█", attr(8))
    art.text(30, 21, "  northern lights  ", attr(15, 1))
    return "northern lights"


def lumen_city(art):
    rnd = Rand(41)
    sky(art, range(0, 24), [(" ", attr(0, 0)), ("░", attr(1, 0)), ("▒", attr(1, 0)), ("▓", attr(1, 0)),
                            (" ", attr(0, 1)), ("░", attr(5, 1))], rnd, stars=30)
    col = 0
    while col < 80:
        w = 4 + rnd.next() % 7
        h = 6 + rnd.next() % 13
        top = 24 - h
        for r in range(top, 24):
            for c in range(col, min(80, col + w)):
                art.put(c, r, " ", attr(0, 0))
        art.put(col, top, "▄", attr(8))
        for c in range(col + 1, min(80, col + w - 1)):
            art.put(c, top, "▄", attr(8))
        for r in range(top + 1, 24, 2):
            for c in range(col + 1, min(79, col + w - 1), 2):
                if rnd.chance(0.45):
                    blink = rnd.chance(0.08)
                    art.put(c, r, "■" if rnd.chance(0.8) else "▪" if False else "▄", attr(14 if rnd.chance(0.7) else 6, 0, blink))
        if h > 15:
            art.put(col + w // 2, top - 1, "│", attr(8))
            art.put(col + w // 2, top - 2, "*", attr(12, 0, True))
        col += w + rnd.next() % 2
    art.text(2, 1, "city at two in the morning", attr(13, 0))
    return "city at night"


def lumen_hills(art):
    sky(art, range(0, 10), [(" ", attr(0, 3)), ("░", attr(11, 3)), ("▒", attr(11, 3)), ("▓", attr(11, 3)), ("█", attr(11))])
    p = Pixels(art)
    # clouds
    for cx, cy, r in [(15, 5, 4), (20, 4, 5), (25, 6, 3), (55, 3, 3), (60, 4, 4)]:
        disc(p, cx, cy, r, lambda x, y, d: 15 if y < cy + 1 else 7)
    layers = [(14, 10, 2.5, 7.0), (20, 2, 2.0, 5.0), (28, 2, 1.5, 3.5), (36, 10, 1.0, 2.5)]
    for base, colour, amp, period in layers:
        for x in range(80):
            top = base + int(amp * math.sin(x / period) + amp * 0.7 * math.cos(x / (period * 0.37)))
            for y in range(top, 48):
                p.set(x, y, colour)
    p.flush()
    # shading on the far hills
    for r in range(6, 24):
        for c in range(80):
            ch, a = art.get(c, r)
            if ch == "█" and a & 15 == 10 and (c + r) % 3 == 0:
                art.put(c, r, "▓", attr(10, 2))
            elif ch == "█" and a & 15 == 2 and (c * 2 + r) % 5 == 0:
                art.put(c, r, "░", attr(10, 2))
    art.text(58, 21, " green hills ", attr(0, 2))
    return "green hills"


def lumen_palette(art):
    """Every colour the VGA text mode has: 16 foregrounds on 8 backgrounds, blink."""
    art.centre(0, "lumen's paint box", attr(15))
    art.text(6, 2, "fg", attr(8))
    for fg in range(16):
        art.text(10 + fg * 4, 2, "%2d" % fg, attr(fg if fg else 8))
    for bg in range(8):
        r = 3 + bg * 2
        art.text(2, r, "bg %d" % bg, attr(7))
        for fg in range(16):
            c = 9 + fg * 4
            art.text(c, r, "█▓▒░", attr(fg, bg))
            art.text(c, r + 1, " Aa ", attr(fg, bg))
    art.text(2, 20, "blink", attr(7))
    for fg in range(16):
        art.text(9 + fg * 4, 20, " ** ", attr(fg, fg % 8 ^ 7, True))
    art.text(2, 22, "the same shades all through the pack", attr(8))
    return "paint box"


LUMEN = [("LU-01.ANS", lumen_moon), ("LU-02.ANS", lumen_sunset), ("LU-03.ANS", lumen_aurora),
         ("LU-04.ANS", lumen_city), ("LU-05.ANS", lumen_hills), ("LU-06.ANS", lumen_palette)]


def lumen_piece(index, file, draw):
    art = Art(24)
    title = draw(art)
    signature(art, 23, "lumen", (5, 13, 5))
    save(file, encode(art), title, "lumen", "199502%02d" % (index + 3), 24)


# --- mordant: dark line art -----------------------------------------------------------


def mordant_descent():
    """Sixty rows down a well: taller than the screen, so it scrolls."""
    art = Art(60)
    rnd = Rand(666)
    for r in range(60):
        width = 28 + int(8 * math.sin(r / 9.0))
        left, right = 40 - width // 2, 40 + width // 2
        art.put(left, r, "║", attr(8))
        art.put(right, r, "║", attr(8))
        for c in range(left - 3, left):
            art.put(c, r, rnd.pick("░▒ "), attr(8))
        for c in range(right + 1, right + 4):
            art.put(c, r, rnd.pick("░▒ "), attr(8))
        if r % 10 == 0:
            art.text(2, r, "- %02d -" % (r // 10 * 10), attr(4))
            for c in range(left + 1, right):
                art.put(c, r, "─", attr(8))
        if rnd.chance(0.1):
            art.put(left + 1 + rnd.next() % (right - left - 1), r, rnd.pick("∙·"), attr(7))
    verses = ["down", "and down", "the stones remember", "every hand that fell",
              "deeper", "light is a rumour", "here", "nothing answers", "the bottom"]
    for i, v in enumerate(verses):
        art.centre(7 + i * 6, v, attr(7 if i % 2 else 12))
    art.centre(56, "▄▄▄▄▄▄▄▄▄", attr(4))
    art.centre(57, "█ M O R █", attr(12, 4))
    art.centre(58, "▀▀▀▀▀▀▀▀▀", attr(4))
    signature(art, 59, "mordant", (8, 4, 8))
    return encode(art), 60


def mordant_spiral():
    """Drawn by cursor moves alone: positions, relative moves, save and restore."""
    out = [ESC + "0m", ESC + "2J"]
    # concentric boxes, each side placed with absolute positions
    for i, colour in enumerate([8, 4, 12, 4, 8, 7]):
        top, left, bottom, right = 2 + i * 2, 6 + i * 6, 23 - i * 2, 75 - i * 6
        if bottom - top < 4:
            break  # too small to hold anything: the eye has the centre to itself
        out.append(ESC + "0;%dm" % (30 + ANSI_OF_VGA[colour & 7]) if colour < 8 else ESC + "1;%dm" % (30 + ANSI_OF_VGA[colour & 7]))
        out.append(ESC + "%d;%dH┌" % (top, left) + "─" * (right - left - 1) + "┐")
        for r in range(top + 1, bottom):
            out.append(ESC + "%d;%dH│" % (r, left))
            out.append(ESC + "%d;%dH│" % (r, right))
        out.append(ESC + "%d;%dH└" % (bottom, left) + "─" * (right - left - 1) + "┘")
    # the eye at the centre, drawn with relative moves from a saved point
    out.append(ESC + "0m" + ESC + "12;40H" + ESC + "s")
    out.append(ESC + "1;37m" + "(" + ESC + "0;31m" + "o" + ESC + "1;37m" + ")")
    out.append(ESC + "u" + ESC + "A" + ESC + "1D" + ESC + "0;37m" + "▄▄▄▄▄")
    out.append(ESC + "u" + ESC + "B" + ESC + "1D" + "▀▀▀▀▀")
    # words climbing the corners by up and right moves
    out.append(ESC + "22;9H" + ESC + "1;30m")
    for ch in "watching":
        out.append(ch + ESC + "A" + ESC + "C")
    out.append(ESC + "3;60H" + ESC + "0;31m")
    for ch in "always":
        out.append(ch + ESC + "B" + ESC + "D" + ESC + "D")
    # an erased line: written, then cut from the cursor on
    out.append(ESC + "24;1H" + ESC + "0;37m" + "mordant!zELK  -  this line is cut here >" + ESC + "s" + "XXXXXXXX")
    out.append(ESC + "u" + ESC + "K")
    out.append(ESC + "0m" + ESC + "25;1H")
    return "".join(out), 25


def mordant_bleed():
    """Red letters that run: the piece ends without resetting its colours."""
    art = Art(23)
    rnd = Rand(13)
    draw_logo(art, "BLEED", (80 - 58) // 2, 4, 2, 2, 2, [12, 4, 4, 4], shadow=None)
    # drips under the letters
    for c in range(11, 69):
        if art.get(c, 8)[0] != " " and rnd.chance(0.35):
            length = 2 + rnd.next() % 9
            for r in range(9, 9 + length):
                if art.get(c, r)[0] == " ":
                    art.put(c, r, "│" if r < 8 + length else "▼", attr(4))
    art.centre(20, "some colours never wash out", attr(7))
    art.centre(21, "- mordant -", attr(8))
    text = encode(art)
    # the end: colours changed and never reset
    text = text[: -len(ESC + "0m")]
    text += ESC + "1;33;41m" + " the screen is still red " + ESC + "0;5;31;40m" + " \r\n"
    return text, 24


# --- nebbia: fog in full rows ----------------------------------------------------------


def fog_level(c, r, seed):
    """-1 to 1: long banks of fog drifting across, each bank wider than it is tall."""
    bank = math.sin(r / 2.8 + 0.8 * math.sin(c / 17.0 + seed))
    drift = math.sin(c / 11.0 + r / 4.0 + seed * 2) * 0.6 + math.sin(c / 4.3 - r / 1.7 + seed) * 0.25
    return max(-1.0, min(1.0, bank * 0.6 + drift * 0.5))


def nebbia_fog():
    art = Art(24)
    steps = [(" ", attr(0, 0)), ("░", attr(8, 0)), ("▒", attr(8, 0)), ("▓", attr(8, 0)), ("░", attr(7, 0)),
             ("▒", attr(7, 0)), ("▓", attr(7, 0)), ("░", attr(15, 7)), ("█", attr(7, 7))]
    for r in range(24):
        for c in range(80):
            level = (fog_level(c, r, 1.3) + 1) / 2 * 6 + r / 24 * 2
            art.put(c, r, *dithered(level, c, r, steps))
    # the word, in a clearing
    on, w, h = word_bitmap("NEBBIA", 1, 1, 1)
    x0, y0 = (80 - w * 2) // 2, 8
    for (px, py) in on:
        for dx in range(2):
            art.put(x0 + px * 2 + dx, y0 + py, "█", attr(15))
    art.fill(x0 - 2, y0 - 1, x0 + w * 2 + 2, y0, "▄", attr(7))
    art.fill(x0 - 2, y0 + 7, x0 + w * 2 + 2, y0 + 8, "▀", attr(7))
    # every row is full: the driver's wrap takes the cursor on
    for r in range(24):
        ch, a = art.get(79, r)
        if ch == " " and not a & 0x70:
            art.put(79, r, "░", attr(8))
    return encode(art, skip_blanks=False), 24


def nebbia_lighthouse():
    art = Art(24)
    steps = [(" ", attr(0, 0)), ("░", attr(1, 0)), ("▒", attr(1, 0)), ("░", attr(8, 1)), ("▒", attr(8, 1)),
             ("▓", attr(8, 1)), ("░", attr(7, 1))]
    for r in range(24):
        for c in range(80):
            level = (fog_level(c, r, 4.1) + 1) / 2 * 4 + (24 - r) / 24 * 1.5
            art.put(c, r, *dithered(level, c, r, steps))
    # the beam, brighter near the lamp
    for c in range(80):
        for r in range(2, 9):
            dist = abs(c - 20)
            centre = 5 - (c - 20) * 0.05
            if abs(r - centre) < 1 + dist * 0.04 and c > 22:
                fade = max(0.0, 3 - dist / 20)
                ch, a = dithered(fade, c, r, [(" ", attr(0, 1)), ("░", attr(14, 1)), ("▒", attr(14, 1)), ("▓", attr(14, 1))])
                art.put(c, r, ch, a)
    # the tower
    for r in range(6, 22):
        half = 2 + (r - 6) // 6
        for c in range(20 - half, 21 + half):
            stripe = (r // 3) % 2
            art.put(c, r, "█", attr(15 if stripe else 4))
    art.text(18, 4, "▄███▄", attr(8))
    art.text(18, 5, "█", attr(8))
    art.text(19, 5, "▓▓▓", attr(14, 6, True))  # the lamp, blinking
    art.text(22, 5, "█", attr(8))
    for c in range(80):
        art.put(c, 22, "▄", attr(8, 1))
        art.put(c, 23, "▀" if c % 3 else "▓", attr(8, 0))
    art.text(50, 20, " the lighthouse ", attr(7, 1))
    art.text(50, 21, "  nebbia!zELK   ", attr(8, 1))
    return encode(art, skip_blanks=False), 24


# --- checking the files --------------------------------------------------------

SGR_CODES = {0, 1, 5, 7} | set(range(30, 38)) | set(range(40, 48))


def problems(name, blob, author):
    """What is wrong with one file: its framing, its SAUCE record, its line ends and
    its escape sequences (only those the DOS driver knows)."""
    out = []
    if len(blob) < 129 or blob[-128:-121] != b"SAUCE00" or blob[-129] != 0x1A:
        return [name + ": no Ctrl-Z and SAUCE record at the end"]
    data, rec = blob[:-129], blob[-128:]
    if 0x1A in data:
        out.append(name + ": a Ctrl-Z inside the art")
    if rec[42:62].decode("cp437").rstrip() != author or rec[62:82].decode("cp437").rstrip() != GROUP:
        out.append(name + ": SAUCE author or group wrong")
    if not rec[82:90].isdigit() or int.from_bytes(rec[90:94], "little") != len(data):
        out.append(name + ": SAUCE date or file size wrong")
    i = 0
    while i < len(data):
        b = data[i]
        if b == 0x1B:
            j = i + 1
            if j >= len(data) or data[j] != ord("["):
                out.append("%s: ESC without [ at byte %d" % (name, i))
                break
            j += 1
            while j < len(data) and (chr(data[j]).isdigit() or data[j] == ord(";")):
                j += 1
            final = chr(data[j]) if j < len(data) else "?"
            params = [int(p) if p else 0 for p in data[i + 2 : j].decode("ascii").split(";")]
            if final not in "ABCDHJKfmsu":
                out.append("%s: sequence ending %r at byte %d" % (name, final, i))
            elif final == "m" and not set(params) <= SGR_CODES:
                out.append("%s: SGR %s that the driver ignores" % (name, params))
            i = j + 1
            continue
        if b == 0x0A and (i == 0 or data[i - 1] != 0x0D):
            out.append("%s: a line feed without a carriage return at byte %d" % (name, i))
        if b == 0x0D and (i + 1 >= len(data) or data[i + 1] != 0x0A):
            out.append("%s: a carriage return without a line feed at byte %d" % (name, i))
        if b in (0x07, 0x08, 0x09):
            out.append("%s: control code %02X that the driver would act on" % (name, b))
        i += 1
    return out


def main(argv):
    for i, item in enumerate(KARST):
        karst_piece(i, *item)
    for i, (file, draw) in enumerate(LUMEN):
        lumen_piece(i, file, draw)
    for i, (file, make, title) in enumerate([("MO-01.ANS", mordant_descent, "descent"),
                                              ("MO-02.ANS", mordant_spiral, "watching"),
                                              ("MO-03.ANS", mordant_bleed, "bleed")]):
        text, lines = make()
        save(file, text, title, "mordant", "199503%02d" % (i + 13), lines)
    for i, (file, make, title) in enumerate([("NE-01.ANS", nebbia_fog, "nebbia"),
                                              ("NE-02.ANS", nebbia_lighthouse, "the lighthouse")]):
        text, lines = make()
        save(file, text, title, "nebbia", "199504%02d" % (i + 1), lines)

    found = []
    for name, (blob, author) in sorted(PIECES.items()):
        found += problems(name, blob, author)
    if argv[1:] == ["--check"]:
        # The committed files must be what this script draws.
        for name, (blob, _) in sorted(PIECES.items()):
            path = os.path.join(HERE, name)
            if not os.path.exists(path) or open(path, "rb").read() != blob:
                found.append(name + ": differs from what make_pack.py draws; run it again")
    else:
        for name, (blob, _) in PIECES.items():
            with open(os.path.join(HERE, name), "wb") as f:
                f.write(blob)
    for p in found:
        print(p)
    return 1 if found else 0


if __name__ == "__main__":
    raise SystemExit(main(sys.argv))
