"""The art pack viewer end to end: the built zelkview run in tmux on the demo
pack as a person would run it: the title, moves on the menu, a piece and back,
a tall piece, a piece that never ends stopped with Ctrl-C, both ways out,
the pack's folder given with -C, and a folder that is not there named as the
locale shows it.

    python3 tests/e2e/zelkview_e2e_test.py BUILD/view/zelkview PACK_DIR
"""

import os
import re
import shlex
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import TmuxTestCase  # noqa: E402

PROGRAM = None
PACK = None

WHITE, GREY, DARK_GREY = (0xFF, 0xFF, 0xFF), (0xAA, 0xAA, 0xAA), (0x55, 0x55, 0x55)
PROMPT = "Press ENTER To Continue"
SLOTS = [(col, row) for col in (14, 42) for row in range(10, 23)]  # 1-based, as on the screen


class ViewerEndToEnd(TmuxTestCase):
    def cell(self, col, row):
        """The cell at 1-based (col, row)."""
        return self.t.screen()[row - 1][col - 1]

    def start_on_the_menu(self):
        self.t.start(PROGRAM, cwd=PACK)
        self.t.wait_for_text(PROMPT)
        self.t.send_keys("Space")
        self.t.wait_for_text("KA-01.ANS")

    def wait_for_marker(self, col, row):
        """Until exactly the marker at (col, row) is white and every other one dark grey."""
        def only_that_one():
            screen = self.t.screen()
            for c, r in SLOTS:
                cell = screen[r - 1][c - 1]
                if cell.char != "■" or cell.fg != (WHITE if (c, r) == (col, row) else DARK_GREY):
                    return False
            return True
        self.t.wait_for(only_that_one, f"the white marker at ({col}, {row})")

    def assert_restored(self):
        self.assertEqual(self.t.stty_after(), self.t.stty_before())
        self.assertTrue(self.t.cursor_visible())

    def test_title_menu_a_piece_and_back_then_quit(self):
        self.t.start(PROGRAM, cwd=PACK)
        self.t.wait_for_text(PROMPT)
        # The prompt at (30, 25) in its three colours.
        self.assertEqual(self.t.text_row(24)[29:52], PROMPT)
        self.assertEqual([self.cell(c, 25).fg for c in (30, 34, 38, 52)], [WHITE, GREY, DARK_GREY, DARK_GREY])
        self.t.send_keys("Space")
        self.t.wait_for_text("KA-01.ANS")
        self.wait_for_marker(14, 10)
        # The running clock and the date in the status frame.
        self.t.wait_for(lambda: re.fullmatch(r"[ 12]\d:[0-5]\d:[0-5]\d", self.t.text_row(0)[1:9]), "the clock")
        self.assertRegex(self.t.text_row(0)[12:22], r"^\d{1,2}/\d{1,2}/\d{4}")
        first = self.t.text_row(0)[1:9]
        self.t.wait_for(lambda: self.t.text_row(0)[1:9] != first, "the clock to tick")

        self.t.send_keys("Down", "Down", "Right")
        self.wait_for_marker(42, 12)
        self.t.send_keys("Enter")
        self.t.wait_for_text(PROMPT)
        self.t.wait_for_text("moonrise")  # LU-01.ANS
        self.assertNotIn("KA-01.ANS", self.t.text())
        self.t.send_keys("Space")
        self.t.wait_for_text("KA-01.ANS")
        self.wait_for_marker(42, 12)

        self.t.send_keys("q")
        self.assertEqual(self.t.wait_exit(), 0)
        self.assert_restored()

    def test_ctrl_z_on_the_menu_stops_it_and_fg_brings_it_back(self):
        self.t.start(PROGRAM, cwd=PACK)
        self.t.wait_for_text(PROMPT)
        self.t.send_keys("Space")
        self.t.wait_for_text("KA-01.ANS")
        self.t.send_keys("Down")
        self.wait_for_marker(14, 11)
        self.t.send_keys("C-z")
        self.t.wait_for_text("Stopped")
        self.assertTrue(self.t.cursor_visible())
        self.t.shell("clear")
        self.t.wait_for(lambda: "KA-01.ANS" not in self.t.text(), "the shell's screen")
        self.t.shell("fg")
        self.t.wait_for_text("KA-01.ANS")
        self.wait_for_marker(14, 11)
        self.t.send_keys("q")
        self.assertEqual(self.t.wait_exit(), 0)
        self.assert_restored()

    def test_ctrl_z_on_the_menu_without_job_control_leaves_it_running(self):
        # A shell without job control keeps no stopped program to bring back:
        # the stop is not kept, and the menu goes on taking keys.
        self.t.shell("set +m")
        self.start_on_the_menu()
        self.t.send_keys("C-z")
        self.t.send_keys("Down")
        self.wait_for_marker(14, 11)
        self.assertIn("KA-01.ANS", self.t.text())
        self.t.send_keys("q")
        self.assertEqual(self.t.wait_exit(), 0)
        self.assert_restored()

    def test_a_tall_piece_scrolls_and_pgdn_at_its_prompt_quits(self):
        self.start_on_the_menu()
        self.t.send_keys("Right", *["Down"] * 8)  # MO-01.ANS at (42, 18)
        self.wait_for_marker(42, 18)
        self.t.send_keys("Enter")
        self.t.wait_for_text(PROMPT)
        self.assertIn("mordant!zELK", self.t.text_row(23))
        self.assertNotIn("- 00 -", self.t.text_row(0))
        self.t.send_keys("PageDown")
        self.assertEqual(self.t.wait_exit(), 0)
        self.assert_restored()

    def test_a_piece_that_leaves_its_colours_changed(self):
        self.start_on_the_menu()
        self.t.send_keys("Right", *["Down"] * 10)  # MO-03.ANS at (42, 20)
        self.wait_for_marker(42, 20)
        self.t.send_keys("Enter")
        self.t.wait_for_text(PROMPT)
        self.assertEqual(self.cell(30, 25).fg, WHITE)
        self.assertEqual(self.cell(30, 25).bg, (0, 0, 0))
        self.t.send_keys("Up")  # ends the prompt, then moves the marker
        self.t.wait_for_text("KA-01.ANS")
        self.wait_for_marker(42, 19)
        self.t.send_keys("Escape")
        self.assertEqual(self.t.wait_exit(), 1)
        self.assert_restored()

    def test_keys_typed_in_a_terminal_too_small_do_nothing(self):
        self.t.tmux("resize-window", "-x", "60", "-y", "20")
        self.t.start(PROGRAM, cwd=PACK)
        self.t.wait_for_text("the terminal is 60x20; 80x25 is needed.")
        self.assertIn("Keys typed are ignored until it is larger.", self.t.text())
        self.t.send_keys("Space")
        self.t.send_keys("Enter")
        self.t.wait_keys_read()  # read while the terminal is small, so ignored
        self.t.tmux("resize-window", "-x", "80", "-y", "25")
        self.t.wait_for_text(PROMPT)
        time.sleep(0.3)
        self.assertIn(PROMPT, self.t.text(), "the title still waits for its key")
        self.assertNotIn("KA-01.ANS", self.t.text())
        self.t.send_keys("Space")
        self.t.wait_for_text("KA-01.ANS")
        self.t.send_keys("q")
        self.assertEqual(self.t.wait_exit(), 0)
        self.assert_restored()

    def test_a_piece_that_never_ends_is_shown_as_read_and_ctrl_c_ends_its_type(self):
        # The viewer's own page map: hundreds of gigabytes of bytes, as a file
        # that another program keeps appending to would be.
        os.symlink("/proc/self/pagemap", self.path("KA-01.ANS"))
        self.t.start(PROGRAM, cwd=self.tmp.name)
        self.t.wait_for_text(PROMPT)
        self.t.send_keys("Space")
        self.t.wait_for_text("KA-01.ANS")
        self.t.send_keys("Enter")
        # The piece shows as it is read (a page map is mostly NUL bytes, shown
        # as blanks): the menu is gone while the TYPE goes on.
        self.t.wait_for(lambda: "KA-01.ANS" not in self.t.text(), "the piece")
        time.sleep(0.3)
        self.assertNotIn("Press", self.t.text())
        self.t.send_keys("C-c")
        self.t.wait_for(lambda: self.t.text_row(24)[29:52] == PROMPT, "the prompt after Ctrl-C")
        self.t.send_keys("Space")
        self.t.wait_for_text("KA-01.ANS")
        self.wait_for_marker(14, 10)
        self.t.send_keys("q")
        self.assertEqual(self.t.wait_exit(), 0)
        self.assert_restored()

    def test_esc_leaves_with_status_one(self):
        self.start_on_the_menu()
        self.t.send_keys("Escape")
        self.assertEqual(self.t.wait_exit(), 1)
        self.assert_restored()

    def test_the_packs_folder_given_with_dash_c(self):
        err = self.path("stderr")
        self.t.start(f"{shlex.quote(PROGRAM)} -C {shlex.quote(PACK)} 2> {shlex.quote(err)}", cwd=self.tmp.name)
        self.t.wait_for_text(PROMPT)
        self.t.send_keys("Space")
        self.t.wait_for_text("KA-01.ANS")
        self.t.send_keys("Right", "Down", "Down", "Enter")
        self.t.wait_for_text("moonrise")  # LU-01.ANS
        self.t.send_keys("Space")
        self.t.wait_for_text("KA-01.ANS")
        self.t.send_keys("q")
        self.assertEqual(self.t.wait_exit(), 0)
        with open(err) as f:
            self.assertEqual(f.read(), "")

    def test_a_piece_comes_at_the_line_speed(self):
        # KA-01.ANS is 2623 bytes up to its Ctrl-Z: 2.7 s at 9600 baud.
        self.t.start(f"{shlex.quote(PROGRAM)} --baud 9600", cwd=PACK)
        self.t.wait_for_text(PROMPT)
        self.t.send_keys("Space")
        self.t.wait_for_text("KA-01.ANS")
        self.t.send_keys("Enter")
        started = time.monotonic()
        self.t.wait_for(lambda: "▐░" in self.t.text_row(2), "the piece's first rows")
        self.assertNotIn(PROMPT, self.t.text(), "the whole piece at once")
        self.t.wait_for_text(PROMPT)
        self.assertGreater(time.monotonic() - started, 2.0)
        self.t.send_keys("Space")
        self.t.wait_for_text("KA-01.ANS")
        self.t.send_keys("q")
        self.assertEqual(self.t.wait_exit(), 0)
        self.assert_restored()

    def test_ctrl_c_stops_a_piece_coming_at_the_line_speed(self):
        # 11 s at 2400 baud; Ctrl-C ends the TYPE as DOS's break key did, and
        # the viewer goes on at its prompt.
        self.t.start(f"{shlex.quote(PROGRAM)} --baud 2400", cwd=PACK)
        self.t.wait_for_text(PROMPT)
        self.t.send_keys("Space")
        self.t.wait_for_text("KA-01.ANS")
        self.t.send_keys("Enter")
        self.t.wait_for(lambda: "▐░" in self.t.text_row(2), "the piece's first rows")
        self.t.send_keys("C-c")
        # Lost, the break would let the piece run on to its end, its last row
        # shown and no ^C: that is what is checked, not how soon it stopped.
        self.t.wait_for_text("^C")
        self.t.wait_for_text(PROMPT)
        self.assertNotIn("karst!zELK", self.t.text(), "the piece's last row came before the break")
        self.t.send_keys("Space")
        self.t.wait_for_text("KA-01.ANS")
        self.t.send_keys("q")
        self.assertEqual(self.t.wait_exit(), 0)
        self.assert_restored()

    def test_a_folder_without_pieces_is_told_after_the_run(self):
        empty = os.path.realpath(self.path("empty"))
        os.mkdir(empty)
        err = self.path("stderr")
        self.t.start(f"{shlex.quote(PROGRAM)} 2> {shlex.quote(err)}", cwd=empty)
        self.t.wait_for_text(PROMPT)
        self.t.send_keys("Space")
        self.t.wait_for_text("KA-01.ANS")
        self.t.send_keys("Enter")
        self.t.wait_for_text("File not found - KA-01.ANS")  # the viewer runs as it always did
        self.t.send_keys("Space")
        self.t.wait_for_text("KA-01.ANS")
        self.t.send_keys("Escape")
        self.assertEqual(self.t.wait_exit(), 1)
        self.assert_restored()
        with open(err) as f:
            told = f.read()
        self.assertEqual(told.count("\n"), 1, told)
        self.assertTrue(told.startswith(f"zelkview: none of the 26 pieces (KA-01.ANS to NE-02.ANS) is in {empty}; "),
                        told)
        self.assertIn(" -C ", told)

    def test_a_folder_not_there_is_named_as_the_locale_shows_it(self):
        # The names are typed as octal escapes, so that the line typed into
        # the shell is ASCII whatever the locale this test runs in.
        cases = [
            ("C.UTF-8", r"Kunstpaket-\303\234", "Kunstpaket-\u00dc"),
            ("C.UTF-8", r"\343\202\242\343\203\274\343\203\210", "\u30a2\u30fc\u30c8"),
            ("C.UTF-8", r"evil\342\200\256piz", "evil[U+202E]piz"),  # a right-to-left override
            ("C.UTF-8", r"cut\343\202", "cut??"),
            ("C", r"Kunstpaket-\303\234", "Kunstpaket-??"),
        ]
        for locale, octal, shown in cases:
            with self.subTest(locale=locale, shown=shown):
                self.t.start(f"LC_ALL={locale} {shlex.quote(PROGRAM)} -C \"$(printf '{octal}')\"", cwd=self.tmp.name)
                self.assertEqual(self.t.wait_exit(), 2)
                self.t.wait_for_text(f"zelkview: cannot enter the folder '{shown}': No such file or directory")
                self.assert_restored()


if __name__ == "__main__":
    PROGRAM, PACK = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
