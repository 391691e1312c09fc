"""The viewer in a terminal larger than its screen, seen through libvterm,
which reports every cell: nothing is painted beside or below the 80x25
screen, on the title, the menu, a piece, or after the way out; there the
terminal keeps its own colours.

    python3 tests/e2e/wide_terminal_e2e_test.py BUILD/tests/vterm_screen BUILD/view/zelkview PACK_DIR
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vterm_harness import VtermPty  # noqa: E402

VTERM_SCREEN = PROGRAM = PACK = None
PROMPT = "Press ENTER To Continue"
WIDTH, HEIGHT = 120, 35


class WideTerminal(unittest.TestCase):
    def assert_nothing_painted_outside(self, t, when, rows_below_may_hold_text=False):
        screen = t.screen()
        for row, cells in enumerate(screen):
            for col, cell in enumerate(cells):
                if col < 80 and row < 25:
                    continue
                self.assertIsNone(cell.bg, f"{when}: ({col + 1}, {row + 1}) painted {cell.bg}")
                if not rows_below_may_hold_text or col >= 80:
                    self.assertEqual(cell.char, " ", f"{when}: ({col + 1}, {row + 1}) holds {cell.char!r}")

    def test_the_viewer_paints_only_its_80x25_screen(self):
        with VtermPty(VTERM_SCREEN, WIDTH, HEIGHT) as t:
            t.start([PROGRAM], cwd=PACK)
            t.wait_for_text(PROMPT)
            self.assert_nothing_painted_outside(t, "title")
            # The screen itself is painted: its top-left cell has the title's colours.
            self.assertIsNotNone(t.screen()[0][0].bg)
            t.send(b" ")
            t.wait_for_text("KA-01.ANS")
            self.assert_nothing_painted_outside(t, "menu")
            t.send(b"\r")
            t.wait_for_text(PROMPT)
            self.assert_nothing_painted_outside(t, "a piece")
            t.send(b" ")
            t.wait_for_text("KA-01.ANS")
            # A piece taller than the screen scrolls it.
            t.send(b"\x1b[C" + b"\x1b[B" * 10 + b"\r")  # MO-03.ANS at (42, 20)
            t.wait_for_text(PROMPT)
            self.assert_nothing_painted_outside(t, "a tall piece")
            t.send(b" ")
            t.wait_for_text("KA-01.ANS")
            t.send(b"q")
            self.assertEqual(t.wait_exit(), 0)
            # The shell's next line goes below the screen; no block of black is left.
            self.assert_nothing_painted_outside(t, "after q", rows_below_may_hold_text=True)


if __name__ == "__main__":
    VTERM_SCREEN, PROGRAM, PACK = (os.path.abspath(a) for a in sys.argv[1:4])
    del sys.argv[1:4]
    unittest.main()
