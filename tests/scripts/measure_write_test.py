"""scripts/measure.py NAME --write: the figures' file keeps one section per
measurement, and writing one replaces that section, or adds it when the
file has none, and leaves every other byte of the file as it was.

    python3 tests/scripts/measure_write_test.py
"""

import contextlib
import io
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))

import measure  # noqa: E402
from measurements import end_to_end, figures_file  # noqa: E402

INTRO = "# Measurements\n\nWhat things cost.\n\n"
CPU = "## cpu\n\nThe idle menu.\n\n    python3 scripts/measure.py cpu\n\n    2 wake-ups a second\n\n"
WEB = "## web\n\nThe pages.\n\n- 365 KB, 118 KB compressed\n\n"
WEB_SLOW = "## web-slow\n\nThe slow line.\n\n    8.79 s\n"
NEW = "## web\n\nThe pages, again.\n\n    373 KB\n\n"


class ReplaceSection(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("the middle section replaced, the others kept", INTRO + CPU + WEB + WEB_SLOW, "web",
             INTRO + CPU + NEW + WEB_SLOW),
            ("the first section replaced", INTRO + WEB + CPU + WEB_SLOW, "web", INTRO + NEW + CPU + WEB_SLOW),
            ("the last section replaced, the file ending in one line end", INTRO + CPU + WEB, "web",
             INTRO + CPU + NEW.rstrip("\n") + "\n"),
            ("a name only a heading's start does not match", INTRO + WEB_SLOW, "web",
             INTRO + WEB_SLOW + "\n" + NEW.rstrip("\n") + "\n"),
            ("a new section added after the last", INTRO + CPU, "web", INTRO + CPU + NEW.rstrip("\n") + "\n"),
            ("a new section after a last one with no blank line", INTRO + CPU.rstrip("\n") + "\n", "web",
             INTRO + CPU + NEW.rstrip("\n") + "\n"),
            ("a file of an introduction only", INTRO, "web", INTRO + NEW.rstrip("\n") + "\n"),
            ("an empty file", "", "web", NEW.rstrip("\n") + "\n"),
        ]
        for what, text, name, wanted in cases:
            with self.subTest(what):
                self.assertEqual(figures_file.replace_section(text, name, NEW), wanted)

    def test_figures_cannot_open_a_section(self):
        # A figure line that reads as a heading stays inside its section.
        section = figures_file.section("web", "the pages", "python3 scripts/measure.py web",
                                       "## not a heading\nsize 373 KB\n", when="2027-01-05", where="a PC", load="1.0")
        text = figures_file.replace_section(INTRO + CPU, "web", section)
        self.assertEqual([name for name, _ in figures_file.split(text)[1]], ["cpu", "web"])
        self.assertIn("\n    ## not a heading\n    size 373 KB\n", text)
        self.assertIn("Measured 2027-01-05 on a PC; load average 1.0:", text)


class WriteThroughMeasure(unittest.TestCase):
    """measure.py itself, on a measurement that is a small program."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.tmp.name, "measurements.md")
        with open(self.path, "w") as f:
            f.write(INTRO + CPU + WEB + WEB_SLOW)
        self.saved = measure.MEASUREMENTS

    def tearDown(self):
        measure.MEASUREMENTS = self.saved
        self.tmp.cleanup()

    def measure(self, name, printed, status=0):
        program = f"import sys; print({printed!r}, end=''); sys.exit({status})"
        measure.MEASUREMENTS = [end_to_end.EndToEnd(
            name, "what a small program prints", [], lambda args, build: [sys.executable, "-c", program],
            lambda parser: parser.add_argument("--seconds", default="10"))]
        with contextlib.redirect_stdout(io.StringIO()) as out:
            measure.main([name, "--seconds", "5", "--write", "--file", self.path])
        return out.getvalue()

    def read(self):
        with open(self.path) as f:
            return f.read()

    def test_written_section_is_what_was_printed(self):
        said = self.measure("web", "first frame 8.79 s\nidle 0.12%\n")
        self.assertIn("first frame 8.79 s\nidle 0.12%\n", said)
        intro, sections = figures_file.split(self.read())
        self.assertEqual(intro, INTRO)
        self.assertEqual(dict(sections)["cpu"], CPU)
        self.assertEqual(dict(sections)["web-slow"], WEB_SLOW)
        web = dict(sections)["web"].splitlines()
        self.assertEqual(web[:5], ["## web", "", "What a small program prints.", "",
                                   "    python3 scripts/measure.py web --seconds 5"])
        self.assertRegex(web[6], r"^Measured \d{4}-\d\d-\d\d on .*, \d+ cores.*; load average [\d.]+ [\d.]+ [\d.]+:$")
        self.assertEqual(web[8:], ["    first frame 8.79 s", "    idle 0.12%", ""])

    def test_a_new_measurement_gets_its_section(self):
        self.measure("zip", "start to menu 0.02 s\n")
        names = [name for name, _ in figures_file.split(self.read())[1]]
        self.assertEqual(names, ["cpu", "web", "web-slow", "zip"])
        self.assertTrue(self.read().startswith(INTRO + CPU + WEB + WEB_SLOW + "\n## zip\n"))

    def test_a_failed_measurement_writes_nothing(self):
        with self.assertRaises(subprocess.CalledProcessError):
            self.measure("web", "half of it\n", status=1)
        self.assertEqual(self.read(), INTRO + CPU + WEB + WEB_SLOW)


if __name__ == "__main__":
    unittest.main()
