"""The built binaries with --script: bad scripts of every kind refused with
one line and status 2 before anything is written, never a hang; a script
from standard input; and a scripted run typed in a real terminal (tmux)
leaving the terminal as it was.

Usage: script_e2e_test.py ZELKVIEW ZELKGEN2 PACK_DIR
"""
import os
import resource
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import TmuxTestCase  # noqa: E402
from zelkgen2_e2e_test import EDITED_ROWS, EDITING  # noqa: E402

ZELKVIEW, ZELKGEN2, PACK = (os.path.abspath(a) for a in sys.argv[1:4])
del sys.argv[1:4]

# Seconds: a fail-safe against a hang. Refusing a 4 MiB script takes 0.5 s in
# a plain build but 4 s under the sanitizers and 20 s on two loaded cores.
TIMEOUT = 120


def run(program, script_bytes, cwd, *args, stdin=None):
    path = os.path.join(cwd, "test.script")
    with open(path, "wb") as f:
        f.write(script_bytes)
    return subprocess.run([program, *args, "--script", stdin and "-" or path], cwd=cwd, input=stdin,
                          capture_output=True, timeout=TIMEOUT)


class BadScripts(unittest.TestCase):
    CASES = [
        ("a 1 MB line", b"wait 1\nsnap a.png\n" + b"x" * (1 << 20) + b"\n", "zelkview: script line 3: the line is longer"),
        ("a NUL byte", b"snap a.png\nkey a\0\n", "zelkview: script line 2: the line holds a NUL byte"),
        ("a folder that is not there", b"snap a.png\nsnap no/such/folder/b.png\n",
         "zelkview: script line 2: cannot write no/such/folder/b.png: no folder"),
        ("more than a day", b"snap a.png\nwait 1e300\n", "zelkview: script line 2: wait 1e300: not a number of seconds"),
        ("a day and a second", b"snap a.png\nwait 86400\nwait 1\n", "zelkview: script line 3: the script runs past a day"),
        ("an unknown command", b"snap a.png\n\n# fine\nzoom 2\n", "zelkview: script line 4: unknown command 'zoom'"),
        ("a bad key name", b"snap a.png\nkey Up Dwn\n", "zelkview: script line 2: unknown key name 'Dwn'"),
        ("wait -1", b"snap a.png\nwait -1\n", "zelkview: script line 2: wait -1"),
    ]

    def test_each_is_told_in_one_line_with_status_2_and_nothing_written(self):
        for what, script, says in self.CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as tmp:
                done = run(ZELKVIEW, script, tmp, "-C", PACK)
                err = done.stderr.decode()
                self.assertEqual(done.returncode, 2, err)
                self.assertTrue(err.startswith(says), err)
                self.assertEqual(err.count("\n"), 1, err)
                self.assertEqual(done.stdout, b"")
                self.assertEqual(sorted(os.listdir(tmp)), ["test.script"])

    def test_endless_input_is_refused_not_waited_for(self):
        # A script with no line end at all, and one that never ends.
        for what, source, says in (("no line end", "/dev/zero", "script line 1: the line is longer than 4096 bytes"),
                                   ("never ends", None, "the script is longer than 4 MiB")):
            with self.subTest(what), tempfile.TemporaryDirectory() as tmp:
                if source:
                    done = subprocess.run([ZELKGEN2, "--script", source], cwd=tmp, capture_output=True,
                                          timeout=TIMEOUT)
                else:
                    yes = subprocess.Popen(["yes", "key a"], stdout=subprocess.PIPE)
                    done = subprocess.run([ZELKGEN2, "--script", "-"], cwd=tmp, stdin=yes.stdout,
                                          capture_output=True, timeout=TIMEOUT)
                    yes.kill()
                    yes.wait()
                self.assertEqual(done.returncode, 2)
                self.assertIn(says, done.stderr.decode())
                self.assertEqual(os.listdir(tmp), [])

    def test_a_script_that_cannot_be_read(self):
        with tempfile.TemporaryDirectory() as tmp:
            done = subprocess.run([ZELKVIEW, "--script", "missing.script"], cwd=tmp, capture_output=True,
                                  timeout=TIMEOUT)
            self.assertEqual(done.returncode, 2)
            self.assertEqual(done.stderr.decode(),
                             "zelkview: cannot read the script missing.script: No such file or directory\n")


class GoodScripts(unittest.TestCase):
    def test_script_from_standard_input_snaps_beside_the_command(self):
        with tempfile.TemporaryDirectory() as tmp:
            done = run(ZELKVIEW, b"", tmp, "-C", PACK, stdin=b"wait 1\nkey Space\nwait 1\nsnap menu.txt\nkey q\n")
            self.assertEqual(done.returncode, 0, done.stderr)
            with open(os.path.join(tmp, "menu.txt"), encoding="utf-8") as f:
                menu = f.read()
            self.assertIn("KA-01.ANS", menu)
            self.assertEqual(menu.count("\n"), 25)
            self.assertEqual(done.stdout, b"")

    def test_generator_status_and_application_from_a_script(self):
        with tempfile.TemporaryDirectory() as tmp:
            os.mkdir(os.path.join(tmp, "app"))
            # A key in the logo's wait and one in the title's; the form comes
            # after the title's pause, at about 6.6 s.
            script = (b"wait 0.5\nkey Space\nwait 3\nkey Space\nwait 3.5\n"
                      + b"type \xc3\xa9l\xc3\xa8ve\nkey Enter\n" + b"key Enter\n" * 5 + b"wait 1\nsnap end.png\n")
            done = run(ZELKGEN2, script, tmp, "-C", "app")
            self.assertEqual(done.returncode, 1, done.stderr)
            with open(os.path.join(tmp, "app", "ZELK.APP"), "rb") as f:
                self.assertIn(b"Name:  \x82l\x8ave\r\n", f.read())
            with open(os.path.join(tmp, "end.png"), "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

    def test_the_forms_line_editor_from_a_script(self):
        """DOS's editing keys in the form, each answer's template the one
        before: the file byte for byte, and the echo where DOS put it."""
        lines = ["wait 0.5", "key Space", "wait 3", "key Space", "wait 3.5"]  # the form at about 6.6 s
        lines += [f"{kind} {what}" for kind, what in EDITING]
        lines += ["wait 10", "snap form.txt", "key Enter", "type never read", "key Enter", "wait 1"]
        with tempfile.TemporaryDirectory() as tmp:
            done = run(ZELKGEN2, ("\n".join(lines) + "\n").encode(), tmp)
            self.assertEqual(done.returncode, 1, done.stderr)
            with open(os.path.join(tmp, "ZELK.APP"), "rb") as f:
                self.assertEqual(f.read(), b"zELK Application\r\n\r" + b"Name:  Nyx\r\n" +
                                 b"Real Name: Nyx Tillman\r\n" + b"What Can Ya Do: Nyx and ANSi 4 U\r\n" +
                                 b"Board: The Rusty Anchor\r\n" + b"#: 555-0199 at TRA ask Nyx.\r\n" +
                                 b"Reach: \r\n")
            with open(os.path.join(tmp, "form.txt"), encoding="utf-8") as f:
                rows = f.read().split("\n")
            for (r, c), shown in EDITED_ROWS.items():
                self.assertEqual(rows[r][c:c + len(shown)], shown)

def limited_to(size):
    """A child's file-size limit (ulimit -f), in bytes."""
    return lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))


class UnderAFileSizeLimit(unittest.TestCase):
    """A limit is a failed write like any other: never the death of the run
    by SIGXFSZ, the old file left as it was, the failure told."""

    ANSWERS = ["Nyx", "Ada Tillman", "ANSi", "The Rusty Anchor", "555-0199", "email"]

    def test_the_generators_answers_reach_standard_error(self):
        with tempfile.TemporaryDirectory() as tmp:
            with open(os.path.join(tmp, "ZELK.APP"), "wb") as f:
                f.write(b"the old application\r\n")
            script = ("wait 0.5\nkey Space\nwait 3\nkey Space\nwait 3.5\n"
                      + "".join(f"type {a}\nkey Enter\n" for a in self.ANSWERS) + "wait 1\n").encode()
            with open(os.path.join(tmp, "test.script"), "wb") as f:
                f.write(script)
            done = subprocess.run([ZELKGEN2, "--script", "test.script"], cwd=tmp, capture_output=True,
                                  timeout=TIMEOUT, preexec_fn=limited_to(0))
            err = done.stderr.decode()
            self.assertEqual(done.returncode, 1, err)
            self.assertTrue(err.startswith("ZELK.APP could not be written: File too large. What it was to hold:\n"), err)
            for answer in self.ANSWERS:
                self.assertIn(answer, err)
            with open(os.path.join(tmp, "ZELK.APP"), "rb") as f:
                self.assertEqual(f.read(), b"the old application\r\n")
            self.assertEqual(sorted(os.listdir(tmp)), ["ZELK.APP", "test.script"])

    def test_a_snap_over_an_old_file_leaves_it_and_is_told_on_its_line(self):
        for limit in (0, 1000):
            with self.subTest(limit=limit), tempfile.TemporaryDirectory() as tmp:
                with open(os.path.join(tmp, "menu.png"), "wb") as f:
                    f.write(b"the old picture")
                with open(os.path.join(tmp, "test.script"), "wb") as f:
                    f.write(b"wait 1\nkey Space\nwait 1\nsnap menu.png\n")
                done = subprocess.run([ZELKVIEW, "-C", PACK, "--script", "test.script"], cwd=tmp,
                                      capture_output=True, timeout=TIMEOUT, preexec_fn=limited_to(limit))
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stderr.decode(), "zelkview: script line 4: cannot write menu.png: File too large\n")
                with open(os.path.join(tmp, "menu.png"), "rb") as f:
                    self.assertEqual(f.read(), b"the old picture")
                self.assertEqual(sorted(os.listdir(tmp)), ["menu.png", "test.script"])


class InATerminal(TmuxTestCase):
    def test_a_scripted_run_leaves_the_terminal_alone(self):
        script = self.path("tour.script")
        with open(script, "w") as f:
            f.write("wait 1\nkey Space\nwait 1\nsnap menu.png\nkey Q\nwait 1\n")
        self.t.start(f"{ZELKVIEW} -C {PACK} --script {script}; echo done-$?", cwd=self.tmp.name)
        self.assertEqual(self.t.wait_exit(), 0)
        self.assertEqual(self.t.stty_after(), self.t.stty_before())
        self.assertIn("done-0", self.t.text())
        self.assertNotIn("zELK", self.t.text())  # nothing of the program's screens on the terminal
        self.assertTrue(os.path.exists(self.path("menu.png")))


if __name__ == "__main__":
    unittest.main()
