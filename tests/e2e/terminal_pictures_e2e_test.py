"""The viewer in terminals that show pictures, on a desktop of their own
(Xvfb): kitty (its graphics protocol) and xterm as a VT340 (sixel). The
screen read back holds the VGA picture that a --script run snaps of the same
screen, pixel for pixel in kitty and within sixel's per-cent rounding in
xterm, the clock's cells aside; keys typed reach the program. Through tmux
inside kitty, the same viewer shows cells.

    python3 tests/e2e/terminal_pictures_e2e_test.py BUILD/view/zelkview PACK
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_harness import Xvfb, read_png  # noqa: E402

VIEWER = PACK = None
WIDTH, HEIGHT = 720, 400
# The menu's first row holds the clock and the date, which a run in real
# time cannot share with the script's virtual clock: its cells up to column
# 23 are left out.
CLOCK_CELLS = {(col, 0) for col in range(23)}
# A frame on a loaded machine with software GL can take seconds.
PATIENCE = 90.0


def snaps():
    """The title and the menu as a --script run draws them."""
    with tempfile.TemporaryDirectory() as out:
        script = os.path.join(out, "script")
        with open(script, "w") as f:
            f.write(f"wait 1\nsnap {out}/title.png\nkey Space\nwait 1.5\nsnap {out}/menu.png\n")
        subprocess.run([VIEWER, "-C", PACK, "--script", script], check=True, timeout=60, stdin=subprocess.DEVNULL)
        return read_png(os.path.join(out, "title.png")), read_png(os.path.join(out, "menu.png"))


def worst_difference(shown, want, left_out=frozenset()):
    """The largest difference of a colour component between the two pictures,
    outside the cells `left_out` (column, row), and where it is."""
    worst, where = 0, None
    a, b = shown[2], want[2]
    for y in range(HEIGHT):
        row = y * WIDTH * 3
        if a[row:row + WIDTH * 3] == b[row:row + WIDTH * 3]:
            continue
        for x in range(WIDTH):
            if (x // 9, y // 16) in left_out:
                continue
            i = row + x * 3
            d = max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2]))
            if d > worst:
                worst, where = d, (x, y)
    return worst, where


class TerminalPictures(unittest.TestCase):
    def setUp(self):
        self.x = Xvfb(extensions=("GLX",))
        self.tmp = tempfile.TemporaryDirectory()
        self.proc = None
        self.title, self.menu = snaps()

    def tearDown(self):
        subprocess.run(["tmux", "-S", os.path.join(self.tmp.name, "tmux.sock"), "kill-server"],
                       capture_output=True, timeout=30)
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(timeout=30)
        self.x.stop()
        self.tmp.cleanup()

    def start(self, terminal_command, inner):
        """Starts the terminal running `inner` (a shell command line); its
        window id. The status of `inner` goes to a file."""
        self.status_file = os.path.join(self.tmp.name, "status")
        line = f"{inner}; echo $? > {self.status_file}; sleep 600"
        env = dict(self.x.env, LIBGL_ALWAYS_SOFTWARE="1")
        for name in ("TMUX", "STY", "COLORTERM"):
            env.pop(name, None)
        self.proc = subprocess.Popen([*terminal_command, "sh", "-c", line], env=env, cwd=self.tmp.name,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return self.x.find_window(self.proc.pid, timeout=PATIENCE)

    def wait_for_picture(self, want, tolerance, left_out=frozenset()):
        deadline = time.monotonic() + PATIENCE
        while True:
            worst, where = worst_difference(self.x.capture_screen(WIDTH, HEIGHT), want, left_out)
            if worst <= tolerance:
                return
            if time.monotonic() > deadline:
                self.fail(f"the screen differs from the snap by {worst} at {where}")
            time.sleep(0.2)

    def wait_for_status(self):
        deadline = time.monotonic() + PATIENCE
        while True:
            if os.path.exists(self.status_file):
                with open(self.status_file) as f:
                    status = f.read().strip()
                if status:
                    return int(status)
            if time.monotonic() > deadline:
                self.fail("the viewer did not end")
            time.sleep(0.1)

    def view_title_menu_and_quit(self, terminal_command, tolerance):
        wid = self.start(terminal_command, f"{VIEWER} -C {PACK}")
        self.wait_for_picture(self.title, tolerance)
        self.x.keys(wid, "space")
        self.wait_for_picture(self.menu, tolerance, CLOCK_CELLS)
        self.x.keys(wid, "q")
        self.assertEqual(self.wait_for_status(), 0)

    def test_kitty_shows_the_picture_exactly(self):
        self.view_title_menu_and_quit(KITTY, 0)

    def test_xterm_as_a_vt340_shows_it_within_the_per_cent_rounding(self):
        self.view_title_menu_and_quit(XTERM, 1)

    def test_through_tmux_the_same_viewer_shows_cells(self):
        socket = os.path.join(self.tmp.name, "tmux.sock")
        wid = self.start(KITTY, f"tmux -S {socket} -f /dev/null new-session {VIEWER} -C {PACK}")
        deadline = time.monotonic() + PATIENCE
        while True:
            pane = subprocess.run(["tmux", "-S", socket, "capture-pane", "-p"], capture_output=True, text=True,
                                  timeout=30).stdout
            if "Press ENTER To Continue" in pane:
                break
            if time.monotonic() > deadline:
                self.fail("the title never showed in tmux's cells")
            time.sleep(0.2)
        worst, _ = worst_difference(self.x.capture_screen(WIDTH, HEIGHT), self.title)
        self.assertGreater(worst, 1, "the screen is kitty's cells, not the VGA picture")
        self.x.keys(wid, "space")
        deadline = time.monotonic() + PATIENCE
        while "KA-01.ANS" not in subprocess.run(["tmux", "-S", socket, "capture-pane", "-p"], capture_output=True,
                                                text=True, timeout=30).stdout:
            if time.monotonic() > deadline:
                self.fail("Space did not bring the menu")
            time.sleep(0.2)


# The terminals with a text area of 1000x700 pixels from the screen's corner,
# no padding, no cursor blink of their own.
KITTY = ["kitty", "--config", "NONE", "-o", "placement_strategy=top-left", "-o", "window_padding_width=0",
         "-o", "initial_window_width=1000", "-o", "initial_window_height=700", "-o", "remember_window_size=no"]
XTERM = ["xterm", "-ti", "vt340", "-geometry", "130x40+0+0", "-bw", "0", "-xrm", "XTerm*internalBorder: 0", "-e"]


if __name__ == "__main__":
    VIEWER, PACK = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    missing = [t for t in ("kitty", "xterm", "tmux") if shutil.which(t) is None]
    if missing:
        print("not found: " + ", ".join(missing) + "; the tests are skipped")
        sys.exit(0)
    unittest.main(argv=sys.argv[:1] + sys.argv[3:])
