"""Both programs in their window on a desktop of their own (Xvfb), driven with
keys typed through the X server, the window read back pixel for pixel and
held against the pictures that a --script run snaps of the same screens.

    python3 tests/e2e/window_e2e_test.py BUILD/view/zelkview BUILD/gen/zelkgen2 PACK
    python3 tests/e2e/window_e2e_test.py --measure BUILD/view/zelkview BUILD/gen/zelkgen2 PACK

--measure reports the time from start to the first frame, what the viewer
costs idle on its menu over 10 s (CPU and wake-ups a second, over all its
threads) and how soon after the real second its clock's frame goes out, and
what the generator's pulse costs, instead of running the tests.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import input_method  # noqa: E402
import process_cost  # noqa: E402
from xvfb_harness import Xvfb, crop_rows, differing_pixels, read_png, scale  # noqa: E402
from zelkgen2_e2e_test import ANSWERS, EDITED, EDITING, EXPECTED, GREY, application_file, check_pulse, sample_pulse  # noqa: E402

VIEWER = GENERATOR = PACK = None
FACTOR = 2  # the largest whole factor that fits the test desktop
# How soon the window must be there: 2 s, as a person expects; the
# sanitizers' builds start several times slower.
START = 10.0 if os.environ.get("ZELK_SANITIZED") == "1" else 2.0
ROW = 16 * FACTOR  # one text row of the picture in the window


def snaps(program, cwd, steps, status=0):
    """Runs `program --script` with `steps` (script lines, where "snap NAME"
    keeps the picture), which ends with `status`, and returns the pictures
    by name."""
    with tempfile.TemporaryDirectory() as out:
        lines = [f"snap {os.path.join(out, s[5:])}.png" if s.startswith("snap ") else s for s in steps]
        script = os.path.join(out, "script")
        with open(script, "w") as f:
            f.write("\n".join(lines) + "\n")
        run = subprocess.run([program, "--script", script], cwd=cwd, timeout=60, stdin=subprocess.DEVNULL,
                             capture_output=True)
        assert run.returncode == status, f"the script's run ended with {run.returncode}: {run.stderr!r}"
        pictures = {s[5:]: scale(read_png(os.path.join(out, s[5:] + ".png")), FACTOR)
                    for s in steps if s.startswith("snap ")}
        keep = os.path.join(tempfile.gettempdir(), f"zelk-window-test-{os.getpid()}-title.png")
        if "title" in pictures:
            shutil.copy(os.path.join(out, "title.png"), keep)
            pictures["title_file"] = keep
        return pictures


class WindowTestCase(unittest.TestCase):
    def setUp(self):
        self.x = Xvfb()
        self.procs = []
        self.tmp = tempfile.TemporaryDirectory()

    def tearDown(self):
        for p in self.procs:
            if p.poll() is None:
                p.kill()
                p.wait()
            p.stdout.close()
            p.stderr.close()
        self.x.stop()
        self.tmp.cleanup()

    def start(self, program, *args, cwd=None, env=None):
        p = subprocess.Popen([program, *args], cwd=cwd or self.tmp.name, env=env or self.x.env,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.procs.append(p)
        return p

    def find_window(self, p, timeout=15.0):
        """The window of process `p`; a run that ended instead is told with what it said."""
        try:
            return self.x.find_window(p.pid, timeout)
        except AssertionError as e:
            if p.poll() is not None:
                self.fail(f"{e}: it ended with status {p.returncode}: {p.stderr.read()!r}")
            raise

    def wait_for_picture(self, wid, expected, skip_rows=0, timeout=10.0, end_row=None):
        """Waits until the window shows `expected` (rows from `skip_rows` on,
        up to `end_row` when given); returns the whole window as captured."""
        end = expected[1] if end_row is None else end_row
        want = crop_rows(expected, skip_rows, end)
        deadline = time.monotonic() + timeout
        while True:
            whole = self.x.capture(wid)
            got = crop_rows(whole, skip_rows, end)
            if got == want:
                return whole
            if time.monotonic() > deadline:
                self.fail(f"the window never showed the picture: {differing_pixels(got, want)} pixels differ")
            time.sleep(0.05)

    def wait_for_the_end(self, wid, name):
        """Waits until the window's title says the program ended."""
        deadline = time.monotonic() + 30
        while self.x.name(wid) != f"{name} (ended)":
            self.assertLess(time.monotonic(), deadline, f"the title never said the end: {self.x.name(wid)!r}")
            time.sleep(0.05)

    def end_held_screen(self, p, wid, name="zelkview"):
        """The program ended and its window holds the last screen: a key
        ends the process, with the program's own status."""
        self.wait_for_the_end(wid, name)
        self.assertIsNone(p.poll(), "the window went with the program's end")
        self.x.keys(wid, "space")
        return self.wait_exit(p)

    def wait_exit(self, p, timeout=30):
        try:
            p.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end")
        return p.returncode


class Viewer(WindowTestCase):
    @classmethod
    def setUpClass(cls):
        cls.pictures = snaps(VIEWER, PACK, ["snap title", "key Space", "wait 0.5", "snap menu",
                                            "key Down", "wait 0.2", "snap down", "key Up", "key Right",
                                            "key Down Down Down Down Down Down Down Down", "key Enter", "wait 1.5",
                                            "key Space", "wait 0.5", "snap mo01"])

    @classmethod
    def tearDownClass(cls):
        os.unlink(cls.pictures["title_file"])

    def test_title_menu_moves_and_esc(self):
        started = time.monotonic()
        p = self.start(VIEWER, "--window", cwd=PACK)
        wid = self.find_window(p, timeout=START)
        self.assertLess(time.monotonic() - started, START, f"the window within {START} s")
        self.assertEqual(self.x.name(wid), "zelkview")
        self.assertEqual(self.x.geometry(wid), (720 * FACTOR, 400 * FACTOR))
        self.wait_for_picture(wid, self.pictures["title"])
        self.x.keys(wid, "space")
        # Row 1 holds the running clock and the date: the rest is the snap's.
        self.wait_for_picture(wid, self.pictures["menu"], skip_rows=ROW)
        self.x.keys(wid, "Down")
        self.wait_for_picture(wid, self.pictures["down"], skip_rows=ROW)
        # Alt-F1 arrives as scan code 68h, which the viewer upper-cases to Up.
        self.x.keys(wid, "alt+F1")
        self.wait_for_picture(wid, self.pictures["menu"], skip_rows=ROW)
        self.x.keys(wid, "Escape")
        self.assertEqual(self.end_held_screen(p, wid), 1)
        self.assertEqual(p.stderr.read(), b"")

    def test_blinking_cells_in_the_phase_of_a_scripted_snap_of_the_same_moment(self):
        # Blinking text turns on the frames of the machine's one clock, which
        # the window counts on the monotonic clock and a script on its
        # virtual one from 0: the window captured at a moment shows the phase
        # that a scripted snap of that moment shows. LU-04.ANS blinks.
        keys = ["key Space", "wait 0.5", "key Right Down Down Down Down Down", "key Enter", "wait 1.5"]
        p = self.start(VIEWER, "--window", cwd=PACK)
        wid = self.find_window(p)
        self.wait_for_picture(wid, self.pictures["title"])
        self.x.keys(wid, "space")
        self.wait_for_picture(wid, self.pictures["menu"], skip_rows=ROW)
        self.x.keys(wid, "Right", "Down", "Down", "Down", "Down", "Down", "Return")
        time.sleep(2)

        def half(t):  # which half of the text's blink (16 frames of 1/70 s) the moment `t` is in
            return int(t * 1e6) // (1_000_000 // 70) // 16

        for _ in range(40):
            before = time.monotonic()
            shown = self.x.capture(wid)
            after = time.monotonic()
            # The capture inside one half, 30 ms away from either turn.
            if half(before - 0.03) == half(after + 0.03):
                break
        else:
            self.fail("no capture fell inside one phase of the blink")
        moment = (before + after) / 2
        if moment > 86000:
            self.skipTest("the monotonic clock is past the day a script may last")
        turned = moment + 16 / 70  # the other phase
        pictures = snaps(VIEWER, PACK, keys + [f"wait {moment - 2.0:.6f}", "snap now", f"wait {turned - moment:.6f}",
                                               "snap turned"])
        rows = 24 * ROW  # the last row holds the prompt and the cursor, which blinks at its own pace
        self.assertTrue(crop_rows(pictures["now"], 0, rows) != crop_rows(pictures["turned"], 0, rows),
                        "nothing blinks on the screen compared")
        self.assertEqual(differing_pixels(crop_rows(shown, 0, rows), crop_rows(pictures["now"], 0, rows)), 0)
        self.x.keys(wid, "space", "Escape")
        self.assertEqual(self.end_held_screen(p, wid), 1)

    def test_the_exit_screen_stays_after_esc_until_a_click(self):
        exit_screen = snaps(VIEWER, PACK, ["key Space", "wait 0.5", "key Escape", "wait 0.5", "snap exit"],
                            status=1)["exit"]
        p = self.start(VIEWER, "--window", cwd=PACK)
        wid = self.find_window(p)
        self.wait_for_picture(wid, self.pictures["title"])
        self.x.keys(wid, "space")
        self.wait_for_picture(wid, self.pictures["menu"], skip_rows=ROW)
        self.x.keys(wid, "Escape")
        self.wait_for_the_end(wid, "zelkview")
        self.wait_for_picture(wid, exit_screen)
        time.sleep(3)
        self.assertIsNone(p.poll(), "the exit screen went without a key")
        self.wait_for_picture(wid, exit_screen, timeout=1)
        self.x.xdotool("mousemove", "--window", wid, "100", "100", "click", "1")
        self.assertEqual(self.wait_exit(p), 1)
        self.assertEqual(p.stderr.read(), b"")

    def test_a_piece_that_rings_the_bell_shows_and_says_nothing(self):
        # MO-01.ANS holds BEL bytes: a beep where a sound device opens, else a
        # flash; either way nothing on standard error and the run goes on.
        p = self.start(VIEWER, "--window", cwd=PACK)
        wid = self.find_window(p)
        self.wait_for_picture(wid, self.pictures["title"])
        self.x.keys(wid, "space", "Right", *["Down"] * 8, "Return")
        time.sleep(1.5)
        self.x.keys(wid, "space")
        self.wait_for_picture(wid, self.pictures["mo01"], skip_rows=ROW)
        self.x.keys(wid, "Escape")
        self.assertEqual(self.end_held_screen(p, wid), 1)
        self.assertEqual(p.stderr.read(), b"")

    def test_ctrl_c_stops_a_piece_coming_at_the_line_speed(self):
        # KA-01.ANS takes 22 s at 1200 baud. Ctrl-C once its first rows are in
        # ends the TYPE, as without --baud, and the viewer goes on at its prompt.
        whole = snaps(VIEWER, PACK, ["key Space", "wait 0.5", "key Enter", "wait 1.5", "snap whole"])["whole"]
        p = self.start(VIEWER, "--window", "--baud", "1200", cwd=PACK)
        wid = self.find_window(p)
        self.wait_for_picture(wid, self.pictures["title"])
        self.x.keys(wid, "space")
        self.wait_for_picture(wid, self.pictures["menu"], skip_rows=ROW)
        self.x.keys(wid, "Return")
        self.wait_for_picture(wid, whole, skip_rows=ROW, end_row=3 * ROW)
        self.x.keys(wid, "ctrl+c")
        # The prompt in the last row; the piece's own last row never came.
        shown = self.wait_for_picture(wid, whole, skip_rows=24 * ROW, end_row=25 * ROW)
        self.assertNotEqual(crop_rows(shown, 23 * ROW, 24 * ROW), crop_rows(whole, 23 * ROW, 24 * ROW),
                            "the piece ran on to its end")
        self.x.keys(wid, "space")
        self.wait_for_picture(wid, self.pictures["menu"], skip_rows=ROW)
        self.x.keys(wid, "Escape")
        self.assertEqual(self.end_held_screen(p, wid), 1)
        self.assertEqual(p.stderr.read(), b"")

    def test_opens_by_itself_where_a_desktop_but_no_terminal_is_there(self):
        p = self.start(VIEWER, cwd=PACK)  # standard output is a pipe
        wid = self.find_window(p, timeout=START)
        self.wait_for_picture(wid, self.pictures["title"])
        self.x.keys(wid, "space", "q")
        self.assertEqual(self.end_held_screen(p, wid), 0)

    def test_closing_the_window_ends_the_run_as_a_hangup(self):
        p = self.start(VIEWER, "--window", cwd=PACK)
        wid = self.find_window(p)
        self.wait_for_picture(wid, self.pictures["title"])
        self.x.close(wid)
        self.assertEqual(self.wait_exit(p), -signal.SIGHUP)

    def test_the_x_server_going_away_is_a_hangup(self):
        # Not Xlib's exit with 1, which a caller would take for Esc.
        p = self.start(VIEWER, "--window", cwd=PACK)
        wid = self.find_window(p, timeout=START)
        self.wait_for_picture(wid, self.pictures["title"])
        self.x.keys(wid, "space")
        self.wait_for_picture(wid, self.pictures["menu"], skip_rows=ROW)
        self.x.proc.kill()
        self.x.proc.wait(timeout=10)
        self.assertEqual(self.wait_exit(p), -signal.SIGHUP)
        self.assertEqual(p.stderr.read().decode().splitlines(), [f"zelkview: the display {self.x.display} went away"])

    def test_a_smaller_window_shows_the_picture_shrunk_and_a_larger_one_a_whole_factor(self):
        p = self.start(VIEWER, "--window", cwd=PACK)
        wid = self.find_window(p)
        self.wait_for_picture(wid, self.pictures["title"])
        self.x.resize(wid, 540, 400)
        deadline = time.monotonic() + 10
        while True:
            width, height, rgb = self.x.capture(wid)
            lit = [y for y in range(height) if rgb[y * width * 3:(y + 1) * width * 3].strip(b"\0")]
            if (width, height) == (540, 400) and lit and lit[0] >= 40:
                break
            self.assertLess(time.monotonic(), deadline, "the picture never shrank")
            time.sleep(0.05)
        # 720x400 into 540 wide keeps the shape: 540x300, centred, black above and below.
        self.assertGreaterEqual(lit[0], 50)
        self.assertLessEqual(lit[-1], 350)
        # Larger again: back at the whole factor, centred.
        self.x.resize(wid, 1500, 900)
        expected = self.pictures["title"]
        deadline = time.monotonic() + 10
        while True:
            width, height, rgb = self.x.capture(wid)
            if (width, height) == (1500, 900):
                x0, y0 = (1500 - expected[0]) // 2, (900 - expected[1]) // 2
                inner = b"".join(rgb[((y0 + y) * width + x0) * 3:((y0 + y) * width + x0 + expected[0]) * 3]
                                 for y in range(expected[1]))
                if inner == expected[2]:
                    break
            self.assertLess(time.monotonic(), deadline, "the picture never came back at twice its size")
            time.sleep(0.05)
        self.x.keys(wid, "space", "Escape")  # off the title, then out
        self.assertEqual(self.end_held_screen(p, wid), 1)


    def test_the_four_by_three_shape_stretches_the_picture_to_720x540(self):
        p = self.start(VIEWER, "--window", "--aspect=4:3", cwd=PACK)
        wid = self.find_window(p)
        self.assertEqual(self.x.geometry(wid), (720, 540))
        title = read_png(self.pictures["title_file"])
        # Each window line shows the picture line nearest to it.
        stretched = (720, 540, b"".join(title[2][(y * 400 // 540) * 720 * 3:(y * 400 // 540 + 1) * 720 * 3]
                                        for y in range(540)))
        self.wait_for_picture(wid, stretched)
        self.x.keys(wid, "space", "Escape")
        self.assertEqual(self.end_held_screen(p, wid), 1)

    def test_alt_enter_toggles_full_screen_and_is_not_a_key(self):
        # Full screen is the window manager's to grant.
        if shutil.which("openbox") is None:
            self.skipTest("no window manager (openbox) to grant full screen")
        p = self.start(VIEWER, "--window", cwd=PACK)
        wid = self.find_window(p)
        self.wait_for_picture(wid, self.pictures["title"])
        # The window manager starts after the window is there and takes it in.
        wm = subprocess.Popen(["openbox"], env=self.x.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + 10
            while not self.x.reparented(wid):
                self.assertLess(time.monotonic(), deadline, "the window manager never took the window")
                time.sleep(0.05)
            time.sleep(0.2)
            expected = self.pictures["title"]
            for size in ((1600, 1000), (720 * FACTOR, 400 * FACTOR)):
                self.x.keys(wid, "alt+Return")
                deadline = time.monotonic() + 10
                while self.x.geometry(wid) != size:
                    self.assertLess(time.monotonic(), deadline, f"never {size}")
                    time.sleep(0.05)
                # The title, at twice its size in the middle: Alt-Enter never reached the program.
                deadline = time.monotonic() + 10
                while True:
                    width, height, rgb = self.x.capture(wid)
                    x0, y0 = (width - expected[0]) // 2, (height - expected[1]) // 2
                    inner = b"".join(rgb[((y0 + y) * width + x0) * 3:((y0 + y) * width + x0 + expected[0]) * 3]
                                     for y in range(expected[1]))
                    if inner == expected[2]:
                        break
                    self.assertLess(time.monotonic(), deadline, f"the title not shown at {size}")
                    time.sleep(0.05)
            self.x.keys(wid, "space", "Escape")
            self.assertEqual(self.end_held_screen(p, wid), 1)
        finally:
            wm.terminate()
            wm.wait(timeout=10)


# A key in the logo's wait and one in the title's, and the form after the
# title's pause (which ends at about 6.6 s), as a script's steps.
TO_THE_FORM = ["wait 0.5", "key Space", "wait 3.2", "key Space", "wait 3.5"]


class Generator(WindowTestCase):
    @classmethod
    def setUpClass(cls):
        with tempfile.TemporaryDirectory() as elsewhere:
            cls.pictures = snaps(GENERATOR, elsewhere, ["wait 0.5", "snap logo", "key Space", "wait 3.2",
                                                        "snap titlescreen", "key Space", "wait 3.5", "snap form"])

    def fill_in_the_form(self, wid, answers=ANSWERS):
        # A key for the logo's pause, one for the title's once it is there
        # (its rules, rows 14 to 16, which do not pulse), and the answers once
        # the form is (its top rows, away from the cursor).
        time.sleep(1.0)
        self.x.keys(wid, "space")
        self.wait_for_picture(wid, self.pictures["titlescreen"], skip_rows=13 * ROW, end_row=16 * ROW, timeout=20)
        self.x.keys(wid, "space")
        self.wait_for_picture(wid, self.pictures["form"], end_row=2 * ROW, timeout=20)
        for answer in answers:
            self.x.type(wid, answer)
            self.x.keys(wid, "Return")

    def test_the_logos_pause_shows_the_ramps_steps(self):
        # A pixel of the prompt, light grey in the scripted snap, sampled in
        # the window through the first cycle.
        width, _, logo = self.pictures["logo"]
        y = 22 * ROW + ROW // 2
        x = next(x for x in range(width) if logo[(y * width + x) * 3:(y * width + x) * 3 + 3] == bytes(GREY))
        p = self.start(GENERATOR, "--window")
        wid = self.find_window(p, timeout=START)
        check_pulse(self, sample_pulse(lambda: self.x.pixel(wid, x, y)))

    def test_two_keys_six_answers_write_zelk_app(self):
        p = self.start(GENERATOR, "--window")
        wid = self.find_window(p, timeout=START)
        self.assertEqual(self.x.name(wid), "zelkgen2")
        self.fill_in_the_form(wid)
        self.assertEqual(self.end_held_screen(p, wid, "zelkgen2"), 1)
        with open(os.path.join(self.tmp.name, "ZELK.APP"), "rb") as f:
            self.assertEqual(f.read(), EXPECTED)

    def credits(self):
        steps = list(TO_THE_FORM)
        for answer in ANSWERS:
            steps += [f"type {answer}", "key Enter"]
        with tempfile.TemporaryDirectory() as elsewhere:  # its ZELK.APP is not the window's
            return snaps(GENERATOR, elsewhere, steps + ["wait 1", "snap credits"], status=1)["credits"]

    def test_the_credits_stay_until_a_key(self):
        credits = self.credits()
        p = self.start(GENERATOR, "--window")
        wid = self.find_window(p, timeout=START)
        self.fill_in_the_form(wid)
        self.wait_for_the_end(wid, "zelkgen2")
        self.wait_for_picture(wid, credits)
        time.sleep(3)
        self.assertIsNone(p.poll(), "the credits went without a key")
        self.wait_for_picture(wid, credits, timeout=1)
        with open(os.path.join(self.tmp.name, "ZELK.APP"), "rb") as f:
            self.assertEqual(f.read(), EXPECTED)
        self.x.keys(wid, "Return")
        self.assertEqual(self.wait_exit(p), 1)

    def test_closing_the_window_at_the_credits_ends_with_the_programs_status(self):
        p = self.start(GENERATOR, "--window")
        wid = self.find_window(p, timeout=START)
        self.fill_in_the_form(wid)
        self.wait_for_the_end(wid, "zelkgen2")
        self.x.close(wid)
        self.assertEqual(self.wait_exit(p), 1)
        with open(os.path.join(self.tmp.name, "ZELK.APP"), "rb") as f:
            self.assertEqual(f.read(), EXPECTED)

    def test_ctrl_z_then_enter_on_the_third_question_ends_the_form(self):
        # Ctrl-Z is stored as ^Z until Enter; the Backspace takes the first
        # one back, so the x typed after it is part of the answer. The window
        # shows what a scripted run of the same keys snaps.
        steps = list(TO_THE_FORM)
        for answer in ANSWERS[:2]:
            steps += [f"type {answer}", "key Enter"]
        steps += ["type ANSi", "key Ctrl-Z", "wait 0.1", "snap caret", "key Backspace", "wait 0.1", "snap back"]
        with tempfile.TemporaryDirectory() as elsewhere:
            pictures = snaps(GENERATOR, elsewhere, steps)
        p = self.start(GENERATOR, "--window")
        wid = self.find_window(p, timeout=START)
        self.fill_in_the_form(wid, ANSWERS[:2])
        self.x.type(wid, "ANSi")
        self.x.keys(wid, "ctrl+z")
        self.wait_for_picture(wid, pictures["caret"])
        self.x.keys(wid, "BackSpace")
        self.wait_for_picture(wid, pictures["back"])
        self.x.type(wid, "x")
        self.x.keys(wid, "ctrl+z")
        self.x.type(wid, "dropped")
        self.x.keys(wid, "Return")
        self.assertEqual(self.end_held_screen(p, wid, "zelkgen2"), 1)
        with open(os.path.join(self.tmp.name, "ZELK.APP"), "rb") as f:
            self.assertEqual(f.read(), application_file(ANSWERS[:2] + ["ANSix", "", "", ""]))

    def test_dos_line_editing_keys_from_the_window(self):
        # F1-F7, Ins, Del, the arrows, Esc and Ctrl-J typed on the window's
        # keyboard: the form shows what a scripted run of the same keys
        # snaps, and the file holds the same answers.
        steps = list(TO_THE_FORM)
        steps += [f"{kind} {what}" for kind, what in EDITING] + ["wait 10", "snap edited"]
        with tempfile.TemporaryDirectory() as elsewhere:
            pictures = snaps(GENERATOR, elsewhere, steps)
        p = self.start(GENERATOR, "--window")
        wid = self.find_window(p, timeout=START)
        self.fill_in_the_form(wid, [])
        names = {"Enter": "Return", "Esc": "Escape", "Ins": "Insert", "Del": "Delete", "Ctrl-J": "ctrl+j",
                 "Space": "space"}
        for kind, what in EDITING:
            if kind == "type":
                self.x.type(wid, what)
            else:
                self.x.keys(wid, names.get(what, what))
        self.wait_for_picture(wid, pictures["edited"])
        self.x.keys(wid, "Return")
        self.assertEqual(self.end_held_screen(p, wid, "zelkgen2"), 1)
        with open(os.path.join(self.tmp.name, "ZELK.APP"), "rb") as f:
            self.assertEqual(f.read(), application_file(EDITED))

    @unittest.skipIf(input_method.missing(), input_method.missing())
    def test_an_input_methods_words_reach_the_form(self):
        # The answers typed through IBus with an engine that composes words
        # (vowels accented): each word committed before the key that follows
        # it, or by itself after a pause, on the input method's bus alone,
        # when the answer ends in a letter. Both ways SDL reaches IBus: its
        # portal on the session bus, and IBus's own bus.
        answers = ["Renee", "Zoe Odile", "ANSi art", "The Tea Room", "555-0199", "ask Renee"]
        for portal in (True, False):
            with self.subTest(portal=portal), input_method.InputMethod(self.x.env, portal=portal) as im:
                work = os.path.join(self.tmp.name, f"portal-{portal}")
                os.mkdir(work)
                p = self.start(GENERATOR, "--window", cwd=work, env=im.env)
                wid = self.find_window(p, timeout=START)
                self.fill_in_the_form(wid, [])
                for answer in answers:
                    self.x.type(wid, answer)
                    if answer[-1].isalpha():
                        last_word = answer.split()[-1].translate(input_method.TABLE)
                        while im.wait_for_commit() != last_word:  # the words before it, with their spaces
                            pass
                        time.sleep(0.3)  # for the window to take it, before Enter
                    self.x.keys(wid, "Return")
                self.assertEqual(self.end_held_screen(p, wid, "zelkgen2"), 1)
                with open(os.path.join(work, "ZELK.APP"), "rb") as f:
                    composed = [a.translate(input_method.TABLE) for a in answers]
                    self.assertEqual(f.read(), application_file(composed).decode().encode("cp437"))

    def test_closing_the_window_in_the_form_leaves_no_zelk_app(self):
        p = self.start(GENERATOR, "--window")
        wid = self.find_window(p, timeout=START)
        self.fill_in_the_form(wid, ANSWERS[:3])
        self.x.close(wid)
        self.assertEqual(self.wait_exit(p), -signal.SIGHUP)
        self.assertEqual(os.listdir(self.tmp.name), [], "neither ZELK.APP nor a temporary file")

    def test_the_x_server_going_away_is_a_hangup(self):
        # An application from an earlier run stays as it was.
        old = os.path.join(self.tmp.name, "ZELK.APP")
        with open(old, "wb") as f:
            f.write(b"an earlier application\r\n")
        p = self.start(GENERATOR, "--window")
        wid = self.find_window(p, timeout=START)
        self.fill_in_the_form(wid, ANSWERS[:3])
        self.x.proc.kill()
        self.x.proc.wait(timeout=10)
        self.assertEqual(self.wait_exit(p), -signal.SIGHUP)
        lines = p.stderr.read().decode().splitlines()
        self.assertEqual(lines, [f"zelkgen2: the display {self.x.display} went away"])
        self.assertEqual(os.listdir(self.tmp.name), ["ZELK.APP"], "no temporary file")
        with open(old, "rb") as f:
            self.assertEqual(f.read(), b"an earlier application\r\n")


class NoWindow(WindowTestCase):
    def assert_told_in_one_line(self, p, *words):
        self.assertEqual(self.wait_exit(p, timeout=10), 2)
        lines = p.stderr.read().decode().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertTrue(lines[0].startswith("zelkview: cannot open a window: "), lines)
        for w in words:
            self.assertIn(w, lines[0])

    def test_no_desktop(self):
        env = {k: v for k, v in self.x.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        self.assert_told_in_one_line(self.start(VIEWER, "--window", cwd=PACK, env=env), "DISPLAY")

    def test_a_desktop_that_does_not_answer(self):
        env = dict(self.x.env, DISPLAY=":9999")
        self.assert_told_in_one_line(self.start(VIEWER, "--window", cwd=PACK, env=env), ":9999")

    def test_no_window_module_beside_the_binary(self):
        # As where SDL2 (and with it the module) is not installed.
        alone = os.path.join(self.tmp.name, "bin")
        os.mkdir(alone)
        shutil.copy(VIEWER, alone)
        self.assert_told_in_one_line(self.start(os.path.join(alone, "zelkview"), "--window", cwd=PACK), "zelk-window")


def clock_lag(pid, seconds=5):
    """How soon after each real second the window's frame went to the X
    server (the first write of each second, on strace's clock), in ms."""
    with tempfile.TemporaryDirectory() as tmp:
        log = os.path.join(tmp, "strace")
        s = subprocess.Popen(["strace", "-ttt", "-e", "trace=writev", "-o", log, "-p", str(pid)],
                             stderr=subprocess.DEVNULL)
        time.sleep(seconds)
        s.terminate()
        s.wait()
        with open(log) as f:
            times = [float(line.split()[0]) for line in f if "writev(" in line]
    firsts = {}
    for t in times:
        firsts.setdefault(int(t), t)
    return [(t - int(t)) * 1000 for t in firsts.values()]


def measure():
    """Time to the first frame, idle CPU and wake-ups on the menu and the
    clock's lag, and the generator's pulse, printed."""
    x = Xvfb()
    try:
        pictures = snaps(VIEWER, PACK, ["snap title"])
        started = time.monotonic()
        p = subprocess.Popen([VIEWER, "--window"], cwd=PACK, env=x.env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wid = x.find_window(p.pid)
        mapped = time.monotonic() - started
        while x.capture(wid) != pictures["title"]:
            pass
        first = time.monotonic() - started
        x.keys(wid, "space")
        time.sleep(1.0)

        spent, seconds = process_cost.watch(p.pid, 10)
        print(f"window mapped after {mapped * 1000:.0f} ms; title shown (captured) after {first * 1000:.0f} ms")
        print(f"idle on the menu for {seconds:.1f} s: {spent.told(seconds)}")
        lags = clock_lag(p.pid)
        if lags:
            print(f"the clock's frame after the real second (strace, {len(lags)} s): mean "
                  f"{sum(lags) / len(lags):.1f} ms, max {max(lags):.1f} ms")
        x.keys(wid, "Escape")  # the program ends; its window holds the last screen until a key
        deadline = time.monotonic() + 30
        while x.name(wid) != "zelkview (ended)" and time.monotonic() < deadline:
            time.sleep(0.05)
        x.keys(wid, "space")
        p.wait(timeout=10)

        with tempfile.TemporaryDirectory() as work:
            g = subprocess.Popen([GENERATOR, "--window"], cwd=work, env=x.env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            x.find_window(g.pid)
            time.sleep(2.5)  # past the logo's first second, which stands still
            spent, seconds = process_cost.watch(g.pid, 10)
            print(f"zelkgen2 pulsing on its logo for {seconds:.1f} s: {spent.told(seconds)}")
            g.kill()
            g.wait()
    finally:
        x.stop()


if __name__ == "__main__":
    args = sys.argv[1:]
    measuring = args[:1] == ["--measure"]
    if measuring:
        args = args[1:]
    VIEWER, GENERATOR, PACK = (os.path.abspath(a) for a in args[:3])
    if measuring:
        measure()
    else:
        unittest.main(argv=sys.argv[:1] + args[3:], verbosity=2)  # after the three paths: tests by name
