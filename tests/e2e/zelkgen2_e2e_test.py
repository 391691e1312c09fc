"""The application generator end to end: the built zelkgen2 run in tmux as a
person would run it, from the logo to the credits.

    python3 tests/e2e/zelkgen2_e2e_test.py BUILD/gen/zelkgen2
"""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Tmux, TmuxTestCase  # noqa: E402

PROGRAM = None

ANSWERS = ["Nyx", "Ada Tillman", "ANSi, some Pascal", "The Rusty Anchor", "555-0199", "email me"]
PREFIXES = ["Name:  ", "Real Name: ", "What Can Ya Do: ", "Board: ", "#: ", "Reach: "]


def application_file(answers):
    """ZELK.APP's bytes for these answers (code page 437 that is ASCII)."""
    return b"zELK Application\r\n\r" + b"".join(
        p.encode() + a.encode() + b"\r\n" for p, a in zip(PREFIXES, answers))


EXPECTED = application_file(ANSWERS)

# DOS's editing keys in the form, by the scripts' names, each answer's
# template the one before: F3 copies the first answer; F2 up to the T, F4
# to the a, F3 the rest, a typo rubbed out with Left, Ctrl-J on to the next
# row; Esc and F5 start the answer again below (F5 with the line as the
# template), F7's 00h ends the string the file gets; typed in front of the
# template (Ins), then Right, Del and F4 move along it, and F6 fits after 24
# characters. The Enter that follows ends the form: the last question is
# never read.
EDITING = [
    ("type", "Nyx"), ("key", "Enter"),
    ("key", "F3"), ("type", " Tillman"), ("key", "Enter"),
    ("key", "F2"), ("type", "T"), ("key", "F4"), ("type", "a"), ("key", "F3"), ("type", "d ANZ"), ("key", "Left"),
    ("type", "Si"), ("key", "Ctrl-J"), ("type", " 4 U"), ("key", "Enter"),
    ("type", "Wrong board"), ("key", "Esc"), ("type", "The Rusty"), ("key", "F5"), ("key", "F3"),
    ("type", " Anchor"), ("key", "F7"), ("type", "BBS"), ("key", "Enter"),
    ("key", "Ins"), ("type", "555-0199 at"), ("key", "Space"), ("key", "Right"), ("key", "Del"), ("key", "Del"),
    ("key", "Del"), ("key", "F1"), ("key", "F4"), ("type", "A"), ("key", "F1"), ("type", " ask Nyx."), ("key", "F6"),
]
EDITED = ["Nyx", "Nyx Tillman", "Nyx and ANSi 4 U", "The Rusty Anchor", "555-0199 at TRA ask Nyx.", ""]
# Where the echo stands before that Enter, by 0-based (row, column).
EDITED_ROWS = {(3, 4): "Nyx", (3, 41): "Nyx Tillman", (7, 4): "Nyx and ANSi", (8, 0): " 4 U",
               (11, 4): "Wrong board\\", (12, 4): "The Rusty@", (13, 4): "The Rusty Anchor^@BBS",
               (11, 47): "555-0199 at TRA ask Nyx.^Z"}


GREY = (0xAA, 0xAA, 0xAA)
BRIGHT_BLUE = (0, 0, 0xFB)  # 62 of 63
NEAR_BLACK = 0x40


def sample_pulse(sample, seconds=30.0):
    """The colours `sample()` gives for the prompt, in the order seen, from
    when it first shows light grey (a display may show black before its
    first frame) until the blue, once bright, has fallen to near black again
    (or for `seconds` in all): the first cycle of the logo's pause, which
    starts a second in and takes about 2.3 s (longer on a host too busy to
    keep up with the frames)."""
    seen = []
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and tuple(sample()) != GREY:
        pass
    bright_seen = False
    while time.monotonic() < deadline:
        colour = tuple(sample())
        if not seen or seen[-1] != colour:
            seen.append(colour)
        if colour[:2] == (0, 0) and colour[2] >= BRIGHT_BLUE[2]:
            bright_seen = True
        elif bright_seen and colour[:2] == (0, 0) and colour[2] <= NEAR_BLACK:
            break
    return seen


def check_pulse(test, seen):
    """Colours of the prompt through a cycle of the pause, as sampled: light
    grey, then blue rising step by step from near black to bright blue, held
    there, and falling again to near black, with at least five steps between
    seen on the way up and on the way down. A sampler misses some steps, so
    near black is within a quarter of the way up."""
    test.assertEqual(seen[0], GREY, seen)
    test.assertTrue(all(c[:2] == (0, 0) for c in seen[1:]), seen)
    blues = [c[2] for c in seen[1:]]
    test.assertIn(BRIGHT_BLUE[2], blues, seen)
    top = blues.index(BRIGHT_BLUE[2])
    rise = blues[:top]
    test.assertEqual(rise, sorted(rise), f"the rise only rises: {seen}")
    test.assertLessEqual(rise[0], NEAR_BLACK, seen)
    test.assertGreaterEqual(len({b for b in rise if 0 < b < BRIGHT_BLUE[2]}), 5, seen)
    after = top
    while after < len(blues) and blues[after] >= BRIGHT_BLUE[2]:  # held, and 63 for the fall's first write
        after += 1
    fall = blues[after:]
    test.assertTrue(fall, seen)
    bottom = fall.index(min(fall))
    test.assertEqual(fall[:bottom + 1], sorted(fall[:bottom + 1], reverse=True), f"the fall only falls: {seen}")
    test.assertLessEqual(fall[bottom], NEAR_BLACK, seen)
    test.assertGreaterEqual(len({b for b in fall[:bottom] if 0 < b < BRIGHT_BLUE[2]}), 5, seen)


class GeneratorEndToEnd(TmuxTestCase):
    def check_the_pulse(self):
        """A cycle of the logo's pause as the terminal shows it; tmux shows
        the ramps at its own pace, so not each step, but many between."""
        def prompt_cell():
            cell = self.t.screen()[22][28]
            self.assertEqual(cell.char, "P")
            return cell.fg
        check_pulse(self, sample_pulse(prompt_cell))

    def fill_in_the_form(self, answers=ANSWERS, watch_the_pulse=False):
        self.t.wait_for_text("Press Any Key....")
        if watch_the_pulse:
            self.check_the_pulse()
        self.t.send_keys("Space")
        self.t.wait_for_text("I wanna Be zELKy")
        self.t.send_keys("Space")
        self.t.wait_for_text("Handle:")
        for answer in answers:
            self.t.send_text(answer)
            self.t.send_keys("Enter")
            time.sleep(0.1)

    def test_two_keys_six_answers_the_file_and_the_credits(self):
        self.t.start(PROGRAM, cwd=self.tmp.name)
        self.fill_in_the_form(watch_the_pulse=True)
        self.assertEqual(self.t.wait_exit(), 1)
        with open(self.path("ZELK.APP"), "rb") as f:
            self.assertEqual(f.read(), EXPECTED)
        text = self.t.text()
        self.assertIn("zELK-APP", text)
        self.assertIn("TextFading......", text)
        self.assertEqual(self.t.stty_after(), self.t.stty_before())
        self.assertTrue(self.t.cursor_visible())

    def test_a_typed_heart_is_refused_and_neither_ends_the_run_nor_splits_a_field(self):
        # The glyphs of 03h (Ctrl-C), 0Dh (Enter), 1Bh (Esc) and 1Ah (Ctrl-Z).
        typed = list(ANSWERS)
        typed[2] = "I draw \u2665 art"
        typed[3] = "The Rusty\u266a Anchor\u2190\u2192"
        self.t.start(PROGRAM, cwd=self.tmp.name)
        self.fill_in_the_form(typed)
        self.assertEqual(self.t.wait_exit(), 1)
        stored = list(ANSWERS)
        stored[2] = "I draw  art"
        with open(self.path("ZELK.APP"), "rb") as f:
            self.assertEqual(f.read(), application_file(stored))
        text = self.t.text()
        self.assertIn("zELK-APP", text)
        self.assertEqual(self.t.stty_after(), self.t.stty_before())

    def check_ctrl_z_ends_the_form_on_the_third_question(self, command, shell_setup=None):
        """Ctrl-Z in the third answer: echoed as ^Z, taken back by Backspace,
        typed again and ended by Enter. What precedes it is the last answer;
        the rest are blank."""
        if shell_setup:
            self.t.shell(shell_setup)
        self.t.start(command, cwd=self.tmp.name)
        self.t.wait_for_text("Press Any Key....")
        self.t.send_keys("Space")
        self.t.wait_for_text("I wanna Be zELKy")
        self.t.send_keys("Space")
        self.t.wait_for_text("Handle:")
        for answer in ANSWERS[:2]:
            self.t.send_text(answer)
            self.t.send_keys("Enter")
        self.t.send_text("ANSi")
        third = lambda: self.t.text_row(7)[4:30]  # noqa: E731 (the third answer's cells)
        self.t.wait_for(lambda: third().startswith("ANSi\u2261"), "the third answer")
        self.t.send_keys("C-z")
        self.t.wait_for(lambda: third().startswith("ANSi^Z\u2261"), "^Z echoed")
        self.t.send_keys("BSpace")
        self.t.wait_for(lambda: third().startswith("ANSi  \u2261"), "^Z taken back as two blanks")
        self.t.send_keys("C-z")
        self.t.send_text("dropped")
        self.t.wait_for(lambda: third().startswith("ANSi^Zdropped"), "typing goes on after ^Z")
        self.t.send_keys("Enter")
        self.assertEqual(self.t.wait_exit(), 1)
        with open(self.path("ZELK.APP"), "rb") as f:
            self.assertEqual(f.read(), application_file(ANSWERS[:2] + ["ANSi", "", "", ""]))
        self.assertEqual(self.t.stty_after(), self.t.stty_before())

    def test_dos_line_editing_keys_from_the_terminal(self):
        """The editing keys as the terminal sends them (F1-F7, Ins, Del, the
        arrows, Esc, Ctrl-J), each answer's template the one before; F6
        after 24 characters, then Enter, ends the form."""
        self.t.start(PROGRAM, cwd=self.tmp.name)
        self.t.wait_for_text("Press Any Key....")
        self.t.send_keys("Space")
        self.t.wait_for_text("I wanna Be zELKy")
        self.t.send_keys("Space")
        self.t.wait_for_text("Handle:")
        names = {"Esc": "Escape", "Ins": "IC", "Del": "DC", "Ctrl-J": "C-j"}
        for kind, what in EDITING:
            if kind == "type":
                self.t.send_text(what)
                continue
            self.t.send_keys(names.get(what, what))
            if what == "Esc":
                # A key sent at once after Esc would come as Alt and that key.
                self.t.wait_for(lambda: "\\" in self.t.text_row(11), "Esc's backslash")
        row = lambda r, c, n: self.t.text_row(r)[c:c + n]  # noqa: E731
        self.t.wait_for(lambda: row(11, 47, 26) == "555-0199 at TRA ask Nyx.^Z", "^Z after 24 characters")
        for (r, c), shown in EDITED_ROWS.items():
            self.assertEqual(row(r, c, len(shown)), shown)
        self.t.send_keys("Enter")
        self.assertEqual(self.t.wait_exit(), 1)
        with open(self.path("ZELK.APP"), "rb") as f:
            self.assertEqual(f.read(), application_file(EDITED))
        self.assertEqual(self.t.stty_after(), self.t.stty_before())

    def test_ctrl_z_then_enter_ends_the_form_with_job_control(self):
        self.check_ctrl_z_ends_the_form_on_the_third_question(PROGRAM)

    def test_ctrl_z_then_enter_ends_the_form_without_job_control(self):
        # The program in the shell's own process group, where no stop is kept.
        self.check_ctrl_z_ends_the_form_on_the_third_question(PROGRAM, shell_setup="set +m")

    def test_ctrl_z_then_enter_ends_the_form_with_stops_ignored(self):
        # As some programs start another: the stop signal ignored.
        self.check_ctrl_z_ends_the_form_on_the_third_question(f"sh -c \"trap '' TSTP; exec {PROGRAM}\"")

    def test_a_file_that_cannot_be_written_is_told_with_the_answers(self):
        os.mkdir(self.path("ZELK.APP"))
        with open(self.path("ZELK.APP/inside"), "w") as f:
            f.write("mine")
        self.t.start(f"{PROGRAM} 2> {self.path('err')}", cwd=self.tmp.name)
        self.fill_in_the_form()
        self.assertEqual(self.t.wait_exit(), 1)
        with open(self.path("err")) as f:
            lines = f.read().splitlines()
        self.assertEqual(lines[0], "ZELK.APP could not be written: Is a directory. What it was to hold:")
        for prefix, answer in zip(PREFIXES, ANSWERS):
            self.assertIn(prefix + answer, lines)
        with open(self.path("ZELK.APP/inside")) as f:
            self.assertEqual(f.read(), "mine")
        self.assertEqual(self.t.stty_after(), self.t.stty_before())

    def test_a_file_size_limit_is_a_failed_write_with_the_answers_told(self):
        # The limit stops the write of ZELK.APP, as any failure would: the run
        # ends as always, and the message goes to the terminal, which no file
        # size limit applies to.
        self.t.start(f"sh -c 'ulimit -f 0; exec {PROGRAM}'", cwd=self.tmp.name)
        self.fill_in_the_form()
        self.assertEqual(self.t.wait_exit(), 1)
        lines = [line.rstrip() for line in self.t.text(history=True).splitlines()]
        self.assertIn("ZELK.APP could not be written: File too large. What it was to hold:", lines)
        for prefix, answer in zip(PREFIXES, ANSWERS):
            self.assertIn(prefix + answer, lines)
        self.assertEqual(os.listdir(self.tmp.name), [], "neither ZELK.APP nor a temporary file")
        self.assertEqual(self.t.stty_after(), self.t.stty_before())
        self.assertTrue(self.t.cursor_visible())

    def test_with_standard_input_closed_the_answers_are_typed(self):
        # The terminal opened by name must not be taken for standard input,
        # which would read the keys typed as piped answers.
        self.t.start(f"{PROGRAM} <&-", cwd=self.tmp.name)
        self.fill_in_the_form()
        self.assertEqual(self.t.wait_exit(), 1)
        with open(self.path("ZELK.APP"), "rb") as f:
            self.assertEqual(f.read(), EXPECTED)
        self.assertEqual(self.t.stty_after(), self.t.stty_before())

    def test_a_line_that_never_ends_ends_the_piped_answers(self):
        # Two answers, then /dev/zero: the rest of the form is left blank, as
        # at any end of input, and the run goes on to its end.
        self.t.start(f"(printf 'Nyx\\nAda\\n'; cat /dev/zero) | {PROGRAM}", cwd=self.tmp.name)
        self.t.wait_for_text("Press Any Key....")
        self.t.send_keys("Space")
        self.t.wait_for_text("I wanna Be zELKy")
        self.t.send_keys("Space")
        self.assertEqual(self.t.wait_exit(), 1)
        with open(self.path("ZELK.APP"), "rb") as f:
            self.assertEqual(f.read(), application_file(["Nyx", "Ada", "", "", "", ""]))
        self.assertEqual(self.t.stty_after(), self.t.stty_before())


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
