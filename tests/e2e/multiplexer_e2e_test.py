"""Both built binaries inside tmux leave it as it was: the pane's title (which
tmux sets from an APC string, the kitty graphics query among them) is the one
it had before each program ran, with and without --text, and while the
program runs too.

    python3 tests/e2e/multiplexer_e2e_test.py BUILD/view/zelkview BUILD/gen/zelkgen2 PACK_DIR
"""

import os
import shlex
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Tmux  # noqa: E402

VIEWER = GENERATOR = PACK = None
TITLE = "the pane before"


class PaneLeftAsItWas(unittest.TestCase):
    def run_and_leave(self, command, shows, keys):
        """Runs `command` in a pane of a tmux of its own, titled TITLE
        beforehand, until the screen shows `shows`; then types `keys` (tmux key
        names, each waited for) and waits for the end. The pane's title while
        it ran and after."""
        with Tmux(80, 25) as t:
            def pane_title():
                return t.tmux("display", "-p", "#{pane_title}").rstrip("\n")
            t.wait_for(lambda: t.text().strip() != "", "the shell's prompt")
            t.shell(f"printf '\\033]2;{TITLE}\\033\\\\'")
            t.wait_for(lambda: pane_title() == TITLE, "the pane's title to be set")
            t.start(command, cwd=PACK)
            t.wait_for_text(shows)
            during = pane_title()
            for key in keys:
                t.send_keys(key)
                t.wait_keys_read()
            t.wait_exit()
            return during, pane_title()

    def test_the_panes_title_stays_with_and_without_text(self):
        programs = [
            ("zelkview", VIEWER, "Press ENTER To Continue", ["Space", "q"]),
            ("zelkgen2", GENERATOR, "Press Any Key....", ["C-c"]),
        ]
        for name, program, shows, keys in programs:
            for options in ("", " --text"):
                with self.subTest(program=name, options=options):
                    during, after = self.run_and_leave(shlex.quote(program) + options, shows, keys)
                    self.assertEqual(during, TITLE, "while the program ran")
                    self.assertEqual(after, TITLE, "after the program")

if __name__ == "__main__":
    VIEWER, GENERATOR, PACK = (os.path.abspath(a) for a in sys.argv[1:4])
    del sys.argv[1:4]
    unittest.main()
