"""The real terminal end to end: tests/terminal/terminal_demo run in tmux.

    python3 tests/e2e/terminal_e2e_test.py BUILD/tests/terminal_demo
"""

import os
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Tmux, TmuxTestCase, xterm256  # noqa: E402

DEMO = None

# Code page 437's pictures for 01h-1Fh and 7Fh; 80h-FFh from Python's codec.
_LOW = "\u0020☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def glyph(b):
    if b < 0x20:
        return _LOW[b]
    if b == 0x7F:
        return "⌂"
    return bytes([b]).decode("cp437")


# The VGA's 16 colours after a mode set.
VGA = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]


def nearest_256(rgb):
    """The entry of the xterm palette past its first 16 nearest to `rgb`."""
    entries = [xterm256(n) for n in range(16, 256)]
    return min(entries, key=lambda e: sum((a - b) ** 2 for a, b in zip(e, rgb)))


def read_cells(path):
    with open(path) as f:
        return [tuple(int(v) for v in line.split()) for line in f]


def dump_complete(path):
    """The demo's dump is there with all its 2000 lines (the file appears before it is written)."""
    return os.path.exists(path) and len(read_cells(path)) == 2000


def mismatches(screen, cells, colours):
    """Cells where tmux shows something else than the emulated screen."""
    bad = []
    for i, (ch, attr) in enumerate(cells):
        row, col = divmod(i, 80)
        shown = screen[row][col]
        want_char = glyph(ch)
        want_fg, want_bg = colours[attr & 15], colours[(attr >> 4) & 7]
        blank = want_char in (" ", "\u00a0")
        if shown.char != want_char or shown.bg != want_bg or (not blank and shown.fg != want_fg):
            bad.append((col + 1, row + 1, ch, attr, shown))
    return bad


class TerminalEndToEnd(TmuxTestCase):
    def assert_terminal_given_back(self):
        self.assertEqual(self.t.stty_after(), self.t.stty_before())
        self.assertTrue(self.t.cursor_visible())

    def wait_for_screen(self, cells, colours):
        self.t.wait_for(lambda: not mismatches(self.t.screen(), cells, colours), "the emulated screen")

    def test_all_characters_in_all_colours_show_cell_for_cell(self):
        self.t.start(f"{DEMO} charset {self.path('cells')}")
        self.t.wait_for(lambda: dump_complete(self.path("cells")), "the dump")
        cells = read_cells(self.path("cells"))
        self.assertEqual(len(cells), 2000)
        self.assertEqual({ch for ch, _ in cells}, set(range(256)))
        self.assertEqual({a & 15 for _, a in cells}, set(range(16)))
        self.wait_for_screen(cells, VGA)
        self.t.send_keys("x")
        self.assertEqual(self.t.wait_exit(), 0)
        self.assert_terminal_given_back()
        # The screen stays; the prompt comes on the line below it.
        self.assertEqual(self.t.cursor()[1], 24)
        self.assertIn("#", self.t.text_row(24))

    def test_a_256_colour_terminal_gets_the_nearest_palette_entries(self):
        self.t.close()
        self.t = Tmux(80, 25, env={"COLORTERM": ""})  # TERM=tmux-256color alone
        self.t.start(f"{DEMO} charset {self.path('cells')}")
        self.t.wait_for(lambda: dump_complete(self.path("cells")), "the dump")
        self.wait_for_screen(read_cells(self.path("cells")), [nearest_256(c) for c in VGA])
        self.t.send_keys("x")
        self.assertEqual(self.t.wait_exit(), 0)

    def test_a_dac_write_recolours_exactly_the_colour_7_cells(self):
        self.t.start(f"{DEMO} dac {self.path('cells')}")
        self.t.wait_for(lambda: dump_complete(self.path("cells")), "the dump")
        cells = read_cells(self.path("cells"))
        self.wait_for_screen(cells, VGA)
        self.t.send_keys("x")
        red = list(VGA)
        red[7] = (0xFF, 0x00, 0x00)
        self.wait_for_screen(cells, red)
        self.assertTrue(any(a & 15 == 7 for _, a in cells) and any((a >> 4) & 7 == 7 for _, a in cells))
        self.t.send_keys("x")
        self.assertEqual(self.t.wait_exit(), 0)

    # tmux key name, then the bytes getch returns for it.
    KEYS = [
        ("Up", [0, 0x48]), ("Down", [0, 0x50]), ("Left", [0, 0x4B]), ("Right", [0, 0x4D]),
        ("Home", [0, 0x47]), ("End", [0, 0x4F]), ("PPage", [0, 0x49]), ("NPage", [0, 0x51]),
        ("IC", [0, 0x52]), ("DC", [0, 0x53]),
        *[(f"F{n}", [0, 0x3A + n]) for n in range(1, 11)], ("F11", [0, 0x85]), ("F12", [0, 0x86]),
        *[(f"S-F{n}", [0, 0x53 + n]) for n in range(1, 11)],
        *[(f"C-F{n}", [0, 0x5D + n]) for n in range(1, 11)],
        *[(f"M-F{n}", [0, 0x67 + n]) for n in range(1, 11)],
        ("C-Left", [0, 0x73]), ("C-Right", [0, 0x74]), ("M-Up", [0, 0x98]), ("C-PPage", [0, 0x84]),
        ("M-x", [0, 0x2D]), ("M-a", [0, 0x1E]), ("M-z", [0, 0x2C]), ("M-1", [0, 0x78]),
        ("Enter", [13]), ("BSpace", [8]), ("Tab", [9]), ("BTab", [0, 0x0F]), ("Escape", [27]),
        ("a", [ord("a")]), ("Q", [ord("Q")]), ("C-a", [1]), ("Space", [32]),
    ]

    def test_every_key_arrives_as_its_dos_code(self):
        out = self.path("keys")
        self.t.start(f"{DEMO} keys {out}")
        self.t.wait_for_text("ready")
        expected = []

        def codes_written():
            with open(out) as f:
                return f.read().count("\n")

        for name, codes in self.KEYS:
            self.t.send_keys(name)
            expected += codes
            if name == "Escape":
                # A lone Esc is told apart by its pause: the next key goes
                # once the program has taken it as Esc.
                self.t.wait_for(lambda: codes_written() >= len(expected), "the lone Esc read")
        self.t.send_text("é€ü")  # no € in code page 437: dropped
        expected += [0x82, 0x81]
        self.t.send_keys("C-x")
        self.assertEqual(self.t.wait_exit(), 0)
        with open(out) as f:
            got = [int(line) for line in f]
        self.assertEqual(got, expected)
        self.assert_terminal_given_back()

    def check_way_out(self, mode, end, want_status):
        self.t.start(f"{DEMO} {mode}")
        self.t.wait_for_text("press a key" if mode.startswith(("return", "exit")) else "waiting")
        end()
        self.assertEqual(self.t.wait_exit(), want_status)
        self.assert_terminal_given_back()
        # What the program drew stays above the prompt (its top row scrolled
        # into the history to make room for the prompt in a 25-row terminal).
        self.assertIn("press a key" if mode.startswith(("return", "exit")) else "waiting", self.t.text(history=True))

    def test_every_way_out_gives_the_terminal_back(self):
        ways = [
            ("return 3", lambda: self.t.send_keys("x"), 3),
            ("exit 5", lambda: self.t.send_keys("x"), 5),
            ("wait", lambda: self.t.send_keys("C-c"), 128 + signal.SIGINT),
            ("wait", lambda: self.t.signal(signal.SIGTERM), 128 + signal.SIGTERM),
            ("wait", lambda: self.t.signal(signal.SIGHUP), 128 + signal.SIGHUP),
            ("wait", lambda: self.t.signal(signal.SIGQUIT), 128 + signal.SIGQUIT),
            # A crash: the handler's fixed restore string and the saved modes.
            ("wait", lambda: self.t.signal(signal.SIGSEGV), 128 + signal.SIGSEGV),
            ("wait", lambda: self.t.signal(signal.SIGABRT), 128 + signal.SIGABRT),
        ]
        for mode, end, status in ways:
            with self.subTest(mode=mode, status=status):
                self.check_way_out(mode, end, status)
                self.t.shell("clear")

    def test_a_small_terminal_gets_a_notice_and_the_screen_comes_back(self):
        self.t.start(f"{DEMO} return 0")
        self.t.wait_for_text("press a key")
        self.t.tmux("resize-window", "-x", "60", "-y", "20")
        self.t.wait_for_text("the terminal is 60x20; 80x25 is needed.")
        self.t.tmux("resize-window", "-x", "80", "-y", "25")
        self.t.wait_for(lambda: self.t.text_row(0).startswith("press a key"), "the screen redrawn")
        self.t.send_keys("x")
        self.assertEqual(self.t.wait_exit(), 0)

    def test_piped_standard_input_feeds_gets_while_keys_come_from_the_terminal(self):
        self.t.start(f"printf 'one\\ntwo\\n' | {DEMO} lines")
        self.t.wait_for_text("end")
        # gets echoes each line at the cursor, after what was shown before it.
        self.assertTrue(self.t.text_row(1).startswith("[one]"))
        self.assertTrue(self.t.text_row(2).startswith("[two]"))
        self.t.send_keys("x")
        self.assertEqual(self.t.wait_exit(), 0)
        self.assert_terminal_given_back()

    def test_ctrl_z_suspends_and_fg_redraws(self):
        self.t.start(f"{DEMO} return 4")
        self.t.wait_for_text("press a key")
        self.t.send_keys("C-z")
        self.t.wait_for_text("Stopped")
        self.assertTrue(self.t.cursor_visible())
        self.t.shell("clear")
        self.t.wait_for(lambda: "press a key" not in self.t.text(), "the shell's screen")
        self.t.shell("fg")
        self.t.wait_for(lambda: self.t.text_row(0).startswith("press a key"), "the screen redrawn")
        self.t.send_keys("x")
        self.assertEqual(self.t.wait_exit(), 4)
        self.assert_terminal_given_back()

    def test_blinking_cells_blink(self):
        self.t.start(f"{DEMO} blink")
        self.t.wait_for_text("steady")
        seen = set()
        deadline = time.monotonic() + 30  # a fail-safe: the loop ends once both phases are seen
        while time.monotonic() < deadline and len(seen) < 2:
            seen.add(self.t.text_row(0)[:8])
            time.sleep(0.05)
        self.assertEqual(seen, {"blinking", " " * 8})
        self.t.send_keys("x")
        self.assertEqual(self.t.wait_exit(), 0)

    def test_standard_output_not_a_terminal_is_refused(self):
        self.t.start(f"{DEMO} return 0 > {self.path('out')} 2> {self.path('err')}")
        self.assertEqual(self.t.wait_exit(), 2)
        with open(self.path("err")) as f:
            self.assertEqual(f.read(), "terminal_demo: standard output is not a terminal\n")
        self.assertEqual(os.path.getsize(self.path("out")), 0)


if __name__ == "__main__":
    DEMO = os.path.abspath(sys.argv.pop(1))
    unittest.main()
