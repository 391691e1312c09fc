"""What a wait does, on the real displays: each case of
tests/display/wait_cases.txt run by the built programs in a terminal (tmux)
and in their window (Xvfb, when the window is built and Xvfb is there), keys
typed as the case's script gives them, at its pace in real time.

    python3 tests/e2e/one_wait_e2e_test.py BUILD/view/zelkview BUILD/gen/zelkgen2 PACK [--window]

In the window, what the screen shows is held against the snap a --script run
of the same case takes at its end; the bell is looked for in the terminal's
output (BEL), the window's being a beep or a flash of 100 ms.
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
from tmux_harness import Tmux  # noqa: E402

CASES = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "display", "wait_cases.txt")
PROGRAMS = {}
PACK = None
WINDOW = False

# The script's key names as tmux and xdotool name them.
TMUX_KEYS = {"Space": "Space", "Enter": "Enter", "Ctrl-C": "C-c", "Escape": "Escape"}
X_KEYS = {"Space": "space", "Enter": "Return", "Ctrl-C": "ctrl+c", "Escape": "Escape"}


def unescape(text):
    return text.replace("\\n", "\n").replace("\\r", "\r")


def read_cases(path):
    """The table's cases, as tests/display/wait_cases.h reads them."""
    cases, case, in_script = [], None, False
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if in_script:
                if line == "end":
                    in_script = False
                else:
                    case["script"].append(line.strip())
                continue
            if not line or line.startswith("#"):
                continue
            word, _, rest = line.partition(" ")
            if word == "case":
                case = {"name": rest, "baud": 0, "input": None, "displays": [], "script": [], "status": None,
                        "shows": [], "hides": [], "files": [], "bell": False, "snap_rows": (2, 25)}
                cases.append(case)
            elif word == "program":
                case["program"] = rest
            elif word == "baud":
                case["baud"] = int(rest)
            elif word == "input":
                case["input"] = unescape(rest)
            elif word == "displays":
                case["displays"] = rest.split()
            elif word == "script":
                in_script = True
            elif word == "status":
                case["status"] = None if rest == "running" else int(rest)
            elif word in ("shows", "hides"):
                case[word].append(rest)
            elif word == "file":
                name, _, what = rest.partition(" ")
                case["files"].append((name, None if what == "absent" else unescape(what).encode("cp437")))
            elif word == "bell":
                case["bell"] = True
            elif word == "snap-rows":
                first, last = (int(n) for n in rest.split())
                case["snap_rows"] = (first, last)
            else:
                raise ValueError(f"{path}: what is {line!r}?")
    return cases


def runs_on(case, display):
    return not case["displays"] or display in case["displays"]


def arguments(case):
    return ["--baud", str(case["baud"])] if case["baud"] else []


class OneWait(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.tmp.cleanup()

    def folder(self, case, display):
        """A folder of the case's own for the run, the pack's first piece in it."""
        here = os.path.join(self.tmp.name, f"{case['name']}-{display}")
        os.mkdir(here)
        shutil.copy(os.path.join(PACK, "KA-01.ANS"), here)
        return here

    def check_files(self, case, here):
        for name, expected in case["files"]:
            path = os.path.join(here, name)
            if expected is None:
                self.assertFalse(os.path.exists(path), f"{name} was written")
            else:
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), expected)

    def play(self, case, key, text):
        for line in case["script"]:
            command, _, rest = line.partition(" ")
            if command == "wait":
                time.sleep(float(rest))
            elif command == "key":
                for name in rest.split():
                    key(name)
            elif command == "type":
                text(rest)
            else:
                raise ValueError(f"{case['name']}: {line!r} is not played here")

    def test_every_case_in_a_terminal(self):
        for case in read_cases(CASES):
            if not runs_on(case, "terminal"):
                continue
            with self.subTest(case["name"]):
                here = self.folder(case, "terminal")
                log = os.path.join(here, "output")
                command = " ".join([PROGRAMS[case["program"]], *arguments(case)])
                if case["input"] is not None:
                    with open(os.path.join(here, "input"), "w") as f:
                        f.write(case["input"])
                    command += " < input"
                with Tmux(80, 25) as t:
                    t.start(command, cwd=here)
                    t.tmux("pipe-pane", "-o", f"cat >> {log}")
                    self.play(case, lambda name: t.send_keys(TMUX_KEYS.get(name, name)), t.send_text)
                    if case["status"] is None:
                        self.assertIsNotNone(t.program_pid(), "the program ended")
                        text = t.text()
                        for shown in case["shows"]:
                            self.assertIn(shown, text)
                        for hidden in case["hides"]:
                            self.assertNotIn(hidden, text)
                        t.signal(signal.SIGTERM)
                        t.wait_exit()
                    else:
                        self.assertEqual(t.wait_exit(timeout=10), case["status"])
                    t.tmux("pipe-pane")
                with open(log, "rb") as f:
                    output = f.read()
                if case["bell"]:
                    self.assertIn(b"\a", output, "no BEL went to the terminal")
                self.check_files(case, here)

    @unittest.skipUnless(os.environ.get("ZELK_WINDOW_TESTS") == "1", "the window is not built or no Xvfb")
    def test_every_case_in_the_window(self):
        from xvfb_harness import Xvfb, read_png, scale
        for case in read_cases(CASES):
            if not runs_on(case, "window"):
                continue
            with self.subTest(case["name"]):
                here = self.folder(case, "window")
                end_snap = None
                if case["status"] is None:
                    # What the screen shows at the script's end, as a scripted run snaps it.
                    script = os.path.join(self.tmp.name, case["name"] + ".zs")
                    end_snap = os.path.join(self.tmp.name, case["name"] + ".png")
                    with open(script, "w") as f:
                        f.write("\n".join(case["script"] + [f"snap {end_snap}"]) + "\n")
                    subprocess.run([PROGRAMS[case["program"]], *arguments(case), "--script", script], cwd=here,
                                   stdin=subprocess.DEVNULL, check=True, timeout=60)
                x = Xvfb()
                stdin = open(os.path.join(here, "input"), "w+") if case["input"] is not None else None
                try:
                    if stdin:
                        stdin.write(case["input"])
                        stdin.seek(0)
                    p = subprocess.Popen([PROGRAMS[case["program"]], "--window", *arguments(case)], cwd=here,
                                         env=x.env, stdin=stdin or subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.PIPE)
                    try:
                        wid = x.find_window(p.pid)
                        time.sleep(0.5)  # its first frame
                        self.play(case, lambda name: x.keys(wid, X_KEYS.get(name, name)), lambda s: x.type(wid, s))
                        if case["status"] is None:
                            self.assertIsNone(p.poll(), "the program ended")
                            want = scale(read_png(end_snap), x.geometry(wid)[0] // 720)
                            row = want[0] * (want[1] // 25) * 3  # bytes a text row
                            first, last = case["snap_rows"]
                            rows = slice((first - 1) * row, last * row)
                            deadline = time.monotonic() + 10
                            while x.capture(wid)[2][rows] != want[2][rows]:
                                self.assertLess(time.monotonic(), deadline, "the window never showed the snap")
                                time.sleep(0.1)
                        else:
                            if p.poll() is None and case["status"] != 130:
                                # The window holds the last screen until a key.
                                deadline = time.monotonic() + 15
                                while x.name(wid).endswith("(ended)") is False:
                                    self.assertLess(time.monotonic(), deadline, "the run did not end")
                                    time.sleep(0.1)
                                x.keys(wid, "space")
                            p.wait(timeout=15)
                            expected = -signal.SIGINT if case["status"] == 130 else case["status"]
                            self.assertEqual(p.returncode, expected)
                    finally:
                        if p.poll() is None:
                            p.kill()
                            p.wait()
                        p.stderr.close()
                finally:
                    if stdin:
                        stdin.close()
                    x.stop()
                self.check_files(case, here)


if __name__ == "__main__":
    args = sys.argv[1:]
    PROGRAMS["zelkview"], PROGRAMS["zelkgen2"], PACK = (os.path.abspath(a) for a in args[:3])
    unittest.main(argv=sys.argv[:1] + args[3:], verbosity=2)
