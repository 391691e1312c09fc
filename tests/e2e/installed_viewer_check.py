"""The installed viewer in a real terminal (tmux): on the installed demo pack
given with -C, and in a folder without pieces, where it names the pack
installed beside it once it ends.

    python3 tests/e2e/installed_viewer_check.py INSTALLED_BIN/zelkview INSTALLED_PACK
"""

import os
import shlex
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import TmuxTestCase  # noqa: E402

PROGRAM = None
PACK = None
PROMPT = "Press ENTER To Continue"


class InstalledViewer(TmuxTestCase):
    def run_to_the_menu(self, args, cwd):
        err = self.path("stderr")
        self.t.start(f"{shlex.quote(PROGRAM)} {args} 2> {shlex.quote(err)}", cwd=cwd)
        self.t.wait_for_text(PROMPT)
        self.t.send_keys("Space")
        self.t.wait_for_text("KA-01.ANS")
        return err

    def test_the_installed_pack_with_dash_c(self):
        err = self.run_to_the_menu(f"-C {shlex.quote(PACK)}", cwd=self.tmp.name)
        self.t.send_keys("Enter")
        self.t.wait_for_text(PROMPT)
        self.assertNotIn("File not found", self.t.text())
        self.t.send_keys("Space")
        self.t.wait_for_text("KA-01.ANS")
        self.t.send_keys("q")
        self.assertEqual(self.t.wait_exit(), 0)
        with open(err) as f:
            self.assertEqual(f.read(), "")

    def test_no_pieces_here_names_the_installed_pack(self):
        err = self.run_to_the_menu("", cwd=self.tmp.name)
        self.t.send_keys("Escape")
        self.assertEqual(self.t.wait_exit(), 1)
        with open(err) as f:
            told = f.read()
        pack = os.path.realpath(PACK)
        self.assertIn(f" is in {os.path.realpath(self.tmp.name)}; ", told)
        self.assertIn(f"the demo pack is in {pack}: zelkview -C {pack}", told)


if __name__ == "__main__":
    PROGRAM, PACK = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
