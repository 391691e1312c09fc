"""The viewer in terminals that show pictures, on a desktop of their own
(Xvfb): kitty (its graphics protocol) and xterm as a VT340 (sixel). The
screen read back holds the VGA picture that a --script run snaps of the same
screen, pixel for pixel in kitty and within sixel's per-cent rounding in
xterm, the clock's cells aside; keys typed reach the program. Through tmux
inside kitty, the same viewer shows cells.

    python3 tests/e2e/terminal_pictures_e2e_test.py BUILD/view/zelkview PACK
    python3 tests/e2e/terminal_pictures_e2e_test.py --measure BUILD/view/zelkview PACK [BEFORE/zelkview]

--measure reports, in kitty and in xterm, the time from start to the first
frame (through strace, the median of 5 starts; BEFORE, a viewer built
without the terminal's queries, is measured the same way), and what the
viewer costs idle on its menu over 10 s (CPU and wake-ups a second, over all
its threads); then the first frame on a terminal that answers nothing;
instead of running the tests.
"""

import fcntl
import os
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import process_cost  # noqa: E402
from xvfb_harness import Xvfb, read_png, scale  # noqa: E402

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


# Waits until the terminal answers a device attributes request, as a
# terminal that a person types into has long been doing: one that has just
# started (software GL on a loaded machine) can take longer than the
# program's own bound to answer its first.
READY = ("import os, select, termios, tty\n"
         "old = termios.tcgetattr(0)\n"
         "tty.setraw(0)\n"
         "os.write(1, b'\\033[c')\n"
         "got = b''\n"
         "while not got.endswith(b'c') and select.select([0], [], [], 60)[0]:\n"
         "    got += os.read(0, 1)\n"
         "termios.tcsetattr(0, termios.TCSANOW, old)\n")


def launch(x, terminal_command, line, cwd):
    """The terminal started on the desktop `x`, running the shell command
    `line` once it answers: (its process, its window)."""
    with open(os.path.join(cwd, "ready.py"), "w") as f:
        f.write(READY)
    line = f"{sys.executable} ready.py; {line}"
    env = dict(x.env, LIBGL_ALWAYS_SOFTWARE="1")
    for name in ("TMUX", "STY", "COLORTERM"):
        env.pop(name, None)
    proc = subprocess.Popen([*terminal_command, "sh", "-c", line], env=env, cwd=cwd,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return proc, x.find_window(proc.pid, timeout=PATIENCE)


def read_if_there(path):
    """The text of the file at `path`; empty when it is not there yet."""
    try:
        with open(path, encoding="latin-1") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def worst_difference(shown, want, left_out=frozenset(), factor=1):
    """The largest difference of a colour component between the two pictures
    (the VGA's at `factor`), outside the cells `left_out` (column, row), and
    where it is."""
    worst, where = 0, None
    a, b = shown[2], want[2]
    width, height = WIDTH * factor, HEIGHT * factor
    for y in range(height):
        row = y * width * 3
        if a[row:row + width * 3] == b[row:row + width * 3]:
            continue
        for x in range(width):
            if (x // (9 * factor), y // (16 * factor)) in left_out:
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
        self.proc, wid = launch(self.x, terminal_command, f"{inner}; echo $? > {self.status_file}; sleep 600",
                                self.tmp.name)
        return wid

    def wait_for_picture(self, want, tolerance, left_out=frozenset(), factor=1):
        deadline = time.monotonic() + PATIENCE
        if factor > 1:
            want = scale(want, factor)
        while True:
            worst, where = worst_difference(self.x.capture_screen(WIDTH * factor, HEIGHT * factor), want, left_out,
                                            factor)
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

    def end_terminal(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(timeout=30)
        if os.path.exists(self.status_file):
            os.remove(self.status_file)

    def wait_for_cells(self, width, height):
        """Until the terminal's text area of `width` x `height` pixels shows
        the title in cells: many colours, and the prompt's grey."""
        deadline = time.monotonic() + PATIENCE
        while True:
            _, _, rgb = self.x.capture_screen(width, height)
            colours = {rgb[i:i + 3] for i in range(0, len(rgb), 3 * 7)}
            if len(colours) >= 4:
                return
            if time.monotonic() > deadline:
                self.fail(f"the screen shows {len(colours)} colours: blank")
            time.sleep(0.2)

    def test_xterm_at_the_sizes_people_run_it_shows_the_screen_within_its_graphics_limit(self):
        # xterm as a VT340 with its default font (6x13) drops a sixel image
        # larger than its limit (maxGraphicSize, 1000x1000 by default, and
        # its window): at each size the screen shows, as the largest picture
        # within both, or as cells where none fits (80x25 is 480x325 pixels).
        cases = [("80x25", (), 0), ("130x40", (), 1), ("250x70", (), 1), ("250x70", LARGER_LIMIT, 2)]
        for geometry, extra, factor in cases:
            with self.subTest(geometry=geometry, limit=" ".join(extra) or "default"):
                wid = self.start(xterm_vt340(geometry, extra), f"{VIEWER} -C {PACK}")
                if factor:
                    self.wait_for_picture(self.title, 1, factor=factor)
                else:
                    self.wait_for_cells(480, 325)
                self.x.keys(wid, "space")
                if factor:
                    self.wait_for_picture(self.menu, 1, CLOCK_CELLS, factor=factor)
                self.x.keys(wid, "q")
                self.assertEqual(self.wait_for_status(), 0)
                self.end_terminal()

    def test_xterm_grown_mid_run_shows_the_screen_within_its_graphics_limit(self):
        # From 130x40 to 250x70 (1500x910 pixels) on the title: the picture
        # stays within the limit, and grows to twice its size with a larger one.
        for extra, factor in (((), 1), (LARGER_LIMIT, 2)):
            with self.subTest(limit=" ".join(extra) or "default"):
                wid = self.start(xterm_vt340("130x40", extra), f"{VIEWER} -C {PACK}")
                self.wait_for_picture(self.title, 1)
                self.x.resize(wid, 1500, 910)
                self.wait_for_picture(self.title, 1, factor=factor)
                self.x.keys(wid, "space")
                self.wait_for_picture(self.menu, 1, CLOCK_CELLS, factor=factor)
                self.x.keys(wid, "q")
                self.assertEqual(self.wait_for_status(), 0)
                self.end_terminal()

    def test_xterm_at_80x24_is_grown_where_it_lets_and_told_what_to_do_where_not(self):
        # xterm opens at 80x24. With its window operations allowed it takes
        # the request to grow to 80x25 (its window 25 rows of 13 pixels
        # high), shows the screen and is 80x24 again once the viewer has
        # ended; without them it stays 80x24 and the notice says what to do
        # (what the viewer sent is read from xterm's own log).
        for allowed in (True, False):
            with self.subTest(window_ops=allowed):
                log = os.path.join(self.tmp.name, f"xterm-{allowed}.log")
                size_after = os.path.join(self.tmp.name, f"size-{allowed}")
                command = ["xterm", "-geometry", "80x24+0+0", "-bw", "0", "-xrm", "XTerm*internalBorder: 0",
                           "-xrm", f"XTerm*allowWindowOps: {'true' if allowed else 'false'}", "-l", "-lf", log, "-e"]
                # xterm takes the request for its old size in its own time:
                # the size is read once it is 80x24 again, or after 30 s.
                given_back = ("i=0; while [ \"$(stty size)\" != '24 80' ] && [ $i -lt 300 ]; "
                              "do sleep 0.1; i=$((i+1)); done")
                wid = self.start(command, f"{VIEWER} -C {PACK}; {given_back}; stty size > {size_after}")
                deadline = time.monotonic() + PATIENCE
                while self.x.geometry(wid)[1] != (25 if allowed else 24) * 13 or not os.path.exists(log):
                    if time.monotonic() > deadline:
                        self.fail(f"the window is {self.x.geometry(wid)} pixels")
                    time.sleep(0.1)
                if allowed:
                    self.x.keys(wid, "space")
                    time.sleep(0.5)
                    self.x.keys(wid, "q")
                    self.assertEqual(self.wait_for_status(), 0)
                    deadline = time.monotonic() + PATIENCE
                    while not read_if_there(size_after).strip():
                        if time.monotonic() > deadline:
                            self.fail("no size after the run")
                        time.sleep(0.1)
                    with open(size_after) as f:
                        self.assertEqual(f.read().split(), ["24", "80"], "the size given back")
                else:
                    deadline = time.monotonic() + PATIENCE
                    while "Make it 1 row taller." not in read_if_there(log):
                        if time.monotonic() > deadline:
                            self.fail("no notice of what to do")
                        time.sleep(0.1)
                    self.assertEqual(self.x.geometry(wid), (80 * 6, 24 * 13))
                self.end_terminal()

    def test_through_tmux_the_same_viewer_shows_cells_and_leaves_the_panes_title(self):
        # The viewer run twice in tmux's pane, with and without --text, after
        # the pane is given a title; each run's status goes to a file.
        socket = os.path.join(self.tmp.name, "tmux.sock")
        runs = os.path.join(self.tmp.name, "runs.sh")
        with open(runs, "w") as f:
            f.write("printf '\\033]2;the pane before\\033\\\\'\n")
            for n, options in enumerate(("", " --text")):
                f.write(f"{VIEWER}{options} -C {PACK}; echo $? > {self.tmp.name}/run{n}\n")
            f.write("sleep 600\n")
        wid = self.start(KITTY, f"tmux -S {socket} -f /dev/null new-session sh {runs}")

        def pane(what):
            return subprocess.run(["tmux", "-S", socket, "display", "-p", what], capture_output=True, text=True,
                                  timeout=30).stdout.rstrip("\n")

        def wait_until(done, what):
            deadline = time.monotonic() + PATIENCE
            while not done():
                if time.monotonic() > deadline:
                    self.fail(f"{what} never came")
                time.sleep(0.2)

        def shown():
            return subprocess.run(["tmux", "-S", socket, "capture-pane", "-p"], capture_output=True, text=True,
                                  timeout=30).stdout

        for n in range(2):
            wait_until(lambda: "Press ENTER To Continue" in shown(), "the title in tmux's cells")
            worst, _ = worst_difference(self.x.capture_screen(WIDTH, HEIGHT), self.title)
            self.assertGreater(worst, 1, "the screen is kitty's cells, not the VGA picture")
            self.assertEqual(pane("#{pane_title}"), "the pane before")
            self.x.keys(wid, "space")
            wait_until(lambda: "KA-01.ANS" in shown(), "the menu after Space")
            self.x.keys(wid, "q")
            wait_until(lambda: os.path.exists(os.path.join(self.tmp.name, f"run{n}")), "the viewer's end")
            self.assertEqual(pane("#{pane_title}"), "the pane before", "after the run")

# The terminals with a text area of 1000x700 pixels from the screen's corner,
# no padding, no cursor blink of their own.
KITTY = ["kitty", "--config", "NONE", "-o", "placement_strategy=top-left", "-o", "window_padding_width=0",
         "-o", "initial_window_width=1000", "-o", "initial_window_height=700", "-o", "remember_window_size=no"]


def xterm_vt340(geometry, extra=()):
    """xterm as a VT340 of `geometry` cells in its default font from the
    screen's corner, no border, with the resources `extra`."""
    return ["xterm", "-ti", "vt340", "-geometry", f"{geometry}+0+0", "-bw", "0", "-xrm", "XTerm*internalBorder: 0",
            *extra, "-e"]


XTERM = xterm_vt340("130x40")
# A graphics limit that lets the picture be shown at twice its size.
LARGER_LIMIT = ("-xrm", "XTerm*maxGraphicSize: 2000x2000")


# The starts whose median is told.
STARTS = 5


def first_frame_ms(x, terminal_command, command):
    """The time from the viewer's start to the end of its first frame's
    write, and what the terminal's queries took, in ms (strace's clock)."""
    with tempfile.TemporaryDirectory() as tmp:
        log = os.path.join(tmp, "log")
        done = os.path.join(tmp, "done")
        proc, wid = launch(x, terminal_command,
                           f"strace -f -ttt -s 256 -e trace=execve,read,write -o {log} {command}; touch {done}", tmp)
        time.sleep(3)
        x.keys(wid, "space")  # the menu
        time.sleep(1)
        x.keys(wid, "Escape")  # and out
        deadline = time.monotonic() + PATIENCE
        while not os.path.exists(done) and time.monotonic() < deadline:
            time.sleep(0.1)
        proc.kill()
        proc.wait(timeout=30)
        start, probe, answered, frame = traced_start(log)
        probe_ms = (answered - probe) * 1000 if probe is not None and answered is not None else None
        return (frame - start) * 1000, probe_ms


def traced_start(log):
    """From strace's log of a viewer's start: when it started, when it sent
    the queries, when the answers came, and when its first frame went (its
    first write of more than 1000 bytes; the rest of the frame follows within
    a ms), in s; None for what did not happen."""
    start = probe = answered = frame = None
    with open(log) as f:
        entries = f.read().splitlines()
    for entry in entries:
        fields = entry.split(None, 2)
        if len(fields) < 3:
            continue
        t, call = float(fields[1]), fields[2]
        if call.startswith("execve(") and start is None:
            start = t
        elif call.startswith("write(") and "\\33_Gi=31" in call:
            probe = t
        elif call.startswith("read(") and probe is not None and answered is None and "[?" in call:
            answered = t
        elif call.startswith("write(") and frame is None and start is not None:
            size = int(call.rsplit("=", 1)[1].strip()) if "=" in call else 0
            if size > 1000:
                frame = t
    return start, probe, answered, frame


def silent_first_frame_ms(command):
    """The time from the viewer's start to its first frame on a terminal that
    answers nothing (a pseudo-terminal of 80x25 cells whose other side only
    reads), in ms."""
    with tempfile.TemporaryDirectory() as tmp:
        log = os.path.join(tmp, "log")
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = {k: v for k, v in os.environ.items() if k not in ("TMUX", "STY", "DISPLAY", "WAYLAND_DISPLAY")}
        env["TERM"] = "xterm-256color"
        proc = subprocess.Popen(["strace", "-f", "-ttt", "-s", "256", "-e", "trace=execve,read,write", "-o", log,
                                 *command.split()], stdin=slave, stdout=slave, stderr=slave, env=env,
                                start_new_session=True)
        os.close(slave)
        # Read until the title's frame has come and a second has passed without more.
        taken, quiet_since, deadline = 0, time.monotonic(), time.monotonic() + PATIENCE
        while time.monotonic() < deadline and (taken < 1000 or time.monotonic() - quiet_since < 1):
            if select.select([master], [], [], 0.1)[0]:
                taken += len(os.read(master, 65536))
                quiet_since = time.monotonic()
        proc.kill()
        proc.wait(timeout=30)
        os.close(master)
        start, _, _, frame = traced_start(log)
        return (frame - start) * 1000


def idle_cost(x, terminal_command, command):
    """The viewer idle on its menu for 10 s: (per cent of a core, wake-ups a second)."""
    with tempfile.TemporaryDirectory() as tmp:
        pid_file = os.path.join(tmp, "pid")
        proc, wid = launch(x, terminal_command, f"echo $$ > {pid_file}; exec {command}", tmp)
        time.sleep(2)
        x.keys(wid, "space")
        time.sleep(2)
        with open(pid_file) as f:
            pid = int(f.read())

        spent, seconds = process_cost.watch(pid, 10)
        proc.kill()
        proc.wait(timeout=30)
        return spent.share(seconds), spent.wakeups / seconds


def measure(before):
    x = Xvfb(extensions=("GLX",))
    try:
        runs = [("kitty", KITTY, f"{VIEWER} -C {PACK}"), ("kitty --text", KITTY, f"{VIEWER} --text -C {PACK}"),
                ("xterm -ti vt340", XTERM, f"{VIEWER} -C {PACK}")]
        if before:
            runs += [("kitty, a viewer without the queries", KITTY, f"{before} -C {PACK}"),
                     ("xterm, a viewer without the queries", XTERM, f"{before} -C {PACK}")]
        for name, terminal, command in runs:
            starts = [first_frame_ms(x, terminal, command) for _ in range(STARTS)]
            frames = sorted(frame for frame, _ in starts)
            probes = [probe for _, probe in starts if probe is not None]
            cpu, wakes = idle_cost(x, terminal, command)
            told = f", the queries answered in {statistics.median(probes):.1f} ms" if probes else ""
            print(f"{name}: first frame {statistics.median(frames):.1f} ms after start ({frames[0]:.1f} to "
                  f"{frames[-1]:.1f} in {STARTS} starts){told}; idle on the menu {cpu:.3f}% of a core, "
                  f"{wakes:.1f} wake-ups a second", flush=True)
        for name, command in [("a terminal that answers nothing", f"{VIEWER} -C {PACK}")] + (
                [("a terminal that answers nothing, a viewer without the queries", f"{before} -C {PACK}")]
                if before else []):
            frames = sorted(silent_first_frame_ms(command) for _ in range(STARTS))
            print(f"{name}: first frame {statistics.median(frames):.1f} ms after start ({frames[0]:.1f} to "
                  f"{frames[-1]:.1f} in {STARTS} starts)", flush=True)
    finally:
        x.stop()


if __name__ == "__main__":
    if sys.argv[1] == "--measure":
        VIEWER, PACK = os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
        measure(os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 else None)
        sys.exit(0)
    VIEWER, PACK = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    missing = [t for t in ("kitty", "xterm", "tmux") if shutil.which(t) is None]
    if missing:
        print("not found: " + ", ".join(missing) + "; the tests are skipped")
        sys.exit(0)
    unittest.main(argv=sys.argv[:1] + sys.argv[3:])
