"""Both write paths of the built binaries under one failing system call at a
time: ZELK.APP written by the generator, a snap and a recording written by the
viewer, each over an old file. A clean run is traced to find every call the
path makes (from the sweep of the folder to the rename), then the run is made
again once per call with that call failing (strace -e inject). After each, the
file is the old one or the whole new one, a failure is told (the generator's
answers on standard error; a snap's script line and status 2), and no
temporary name is left.

Each path is tried twice: as it goes, and on a file system without unnamed
files (O_TMPFILE refused), where the new file is named from the start.

Usage: write_faults_test.py ZELKGEN2 ZELKVIEW [--report]
  --report  prints the figures and exits 0 whatever they are (to measure a
            build that does not hold them all)
"""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ZELKGEN2, ZELKVIEW = (os.path.abspath(a) for a in sys.argv[1:3])
del sys.argv[1:3]
REPORT = "--report" in sys.argv
if REPORT:
    sys.argv.remove("--report")

# Seconds: a fail-safe against a hang, not a measure.
TIMEOUT = 120
# The calls that cannot fail, and memory's, which are not the path's.
NOT_FAILED = {"geteuid", "getegid", "getuid", "getgid", "getpid", "gettid", "umask", "brk", "mmap", "munmap",
              "mremap", "madvise"}

ANSWERS = ["Nyx", "Ada Tillman", "ANSi", "The Rusty Anchor", "555-0199", "email"]
# A key in the logo's wait and one in the title's; the form comes after the
# title's pause, at about 6.6 s.
GENERATOR_SCRIPT = ("wait 0.5\nkey Space\nwait 3\nkey Space\nwait 3.5\n"
                    + "".join(f"type {a}\nkey Enter\n" for a in ANSWERS) + "wait 1\n")
SNAP_SCRIPT = "wait 0.5\nkey Space\nwait 1\nsnap menu.png\n"
RECORD_SCRIPT = "wait 0.5\nkey Space\nwait 1\nrecord menu.gif 1.2\n"
OLD = b"the old file\n"

# LeakSanitizer cannot run under ptrace: a sanitized build's leak check is left
# to the other tests.
UNDER_PTRACE = dict(os.environ, ASAN_OPTIONS=":".join(filter(None, [os.environ.get("ASAN_OPTIONS"),
                                                                    "detect_leaks=0"])))

LINE = re.compile(r"^\d+\s+(\w+)\(")


class Path:
    """One write path: the program, its script, the file it writes and how a
    failure shows."""

    def __init__(self, name, program, script, target, told):
        self.name, self.program, self.script, self.target, self.told = name, program, script, target, told

    def prepare(self, folder):
        with open(os.path.join(folder, "test.script"), "w") as f:
            f.write(self.script)
        with open(os.path.join(folder, self.target), "wb") as f:
            f.write(OLD)

    def run(self, folder, strace_args):
        args = [self.program, "--script", "test.script"]
        if self.program == ZELKVIEW:
            args += ["-C", os.path.join(folder, "pack")]
            os.makedirs(os.path.join(folder, "pack"), exist_ok=True)
        return subprocess.run(["strace", "-f", "-qq", *strace_args, "--", *args], cwd=folder, capture_output=True,
                              timeout=TIMEOUT, env=UNDER_PTRACE)


def generator_told(result):
    err = result.stderr.decode("utf-8", "replace")
    lines = err.splitlines()
    return (result.returncode == 1 and err.startswith("ZELK.APP could not be written: ")
            and all(p + a in lines for p, a in zip(["Name:  ", "Real Name: ", "What Can Ya Do: ", "Board: ", "#: ",
                                                      "Reach: "], ANSWERS)))


def snap_told(line, name):
    def told(result):
        err = result.stderr.decode("utf-8", "replace")
        return result.returncode == 2 and err.startswith(f"zelkview: script line {line}: cannot write {name}: ")
    return told


PATHS = [
    Path("ZELK.APP", ZELKGEN2, GENERATOR_SCRIPT, "ZELK.APP", generator_told),
    Path("snap", ZELKVIEW, SNAP_SCRIPT, "menu.png", snap_told(4, "menu.png")),
    Path("record", ZELKVIEW, RECORD_SCRIPT, "menu.gif", snap_told(4, "menu.gif")),
]
# The file system's own answer to an unnamed file, where it has none.
NO_UNNAMED_FILES = ["-e", "inject=openat:error=EOPNOTSUPP:when={n}"]


def path_calls(trace, target):
    """(syscall, its ordinal among the calls of that name) for each call of
    the path that writes `target`, from the sweep of its folder to its rename
    (or the close of a file written in place), and the ordinal of the open of
    its unnamed file (None without one)."""
    lines = trace.splitlines()
    names = [LINE.match(line).group(1) if LINE.match(line) else None for line in lines]

    def names_target(line):
        return f'"{target}"' in line or f'/{target}"' in line

    def opens_for_writing(i):
        if names[i] != "openat" or "O_WRONLY" not in lines[i]:
            return False
        return names_target(lines[i]) or ("O_TMPFILE" in lines[i] and any(map(names_target, lines[max(0, i - 3):i])))

    first = next((i for i in range(len(lines)) if opens_for_writing(i)), None)
    if first is None:
        return [], None
    start = next((i for i in range(first - 1, max(-1, first - 12), -1) if "O_DIRECTORY" in lines[i]), first)
    fd = lines[first].rsplit("= ", 1)[-1].strip()
    end = next((i for i in range(first, len(lines))
                if (names[i] in ("rename", "unlink") and target in lines[i])), None)
    if end is None:
        end = next(i for i in range(first + 1, len(lines)) if names[i] == "close" and f"close({fd})" in lines[i])
    # Between the first call and the last, the program goes on (a recording
    # is written as its frames come): only the calls on the path's own
    # descriptors (the folder swept, the new file) or naming its files count.
    path_fds = {lines[start].rsplit("= ", 1)[-1].strip(), fd}
    counts, calls, unnamed_open = {}, [], None
    for i, name in enumerate(names):
        if name is None:
            continue
        counts[name] = counts.get(name, 0) + 1
        if i == first and "O_TMPFILE" in lines[i]:
            unnamed_open = counts[name]
        first_argument = re.split(r"[,)]", lines[i].split("(", 1)[1], maxsplit=1)[0]
        ours = (i in (start, first) or first_argument in path_fds or target in lines[i]
                or "/proc/self/fd/" in lines[i])
        if start <= i <= end and ours and name not in NOT_FAILED:
            calls.append((name, counts[name]))
    return calls, unnamed_open


def names_left(folder, path):
    return sorted(n for n in os.listdir(folder) if n not in ("test.script", "pack", path.target))


class WriteFaults(unittest.TestCase):
    figures = []

    def try_path(self, path, without_unnamed):
        work = tempfile.mkdtemp(prefix="zelk-faults-")
        try:
            reference = os.path.join(work, "reference")
            os.mkdir(reference)
            path.prepare(reference)
            base, tmpfile_open = [], None
            if without_unnamed:
                # Where the O_TMPFILE open falls: traced first without it.
                clean = path.run(reference, ["-o", "trace.log", "-e", "trace=all"])
                with open(os.path.join(reference, "trace.log")) as f:
                    _, n = path_calls(f.read(), path.target)
                if n is None and REPORT:
                    self.skipTest("the path has no unnamed file")
                self.assertIsNotNone(n, f"{path.name}: an unnamed file opened")
                tmpfile_open = n
                base = [NO_UNNAMED_FILES[0], NO_UNNAMED_FILES[1].format(n=n)]
                path.prepare(reference)
            clean = path.run(reference, ["-o", "trace.log", "-e", "trace=all", *base])
            with open(os.path.join(reference, "trace.log")) as f:
                calls, _ = path_calls(f.read(), path.target)
            os.remove(os.path.join(reference, "trace.log"))
            with open(os.path.join(reference, path.target), "rb") as f:
                new = f.read()
            self.assertIn("write", [name for name, _ in calls], f"{path.name}: the path found in the clean run "
                               f"(status {clean.returncode}, {clean.stderr[-500:]!r})")
            self.assertNotEqual(new, OLD, f"{path.name}: the clean run writes its file ({clean.stderr!r})")
            self.assertEqual(names_left(reference, path), [])
            if without_unnamed:
                # The base fault must not count: skip the open it fails.
                calls = [c for c in calls if c != ("openat", tmpfile_open)]

            def one_fault(call):
                name, n = call
                folder = os.path.join(work, f"{name}-{n}")
                os.mkdir(folder)
                path.prepare(folder)
                log = os.path.join(work, f"{name}-{n}.log")
                fault, expected = ["-e", f"inject={name}:error=ENOSPC:when={n}"], 1
                if base and name == "openat":
                    # strace takes one rule a call: the unnamed file's open and
                    # this one fail alike, as first..last+step.
                    first, last = sorted((tmpfile_open, n))
                    fault, expected = ["-e", f"inject=openat:error=ENOSPC:when={first}..{last}+{last - first}"], 2
                elif base:
                    fault = ["-e", f"trace={name},openat", *base, *fault]
                result = path.run(folder, ["-o", log, "-e", f"trace={name}", *fault])
                with open(os.path.join(folder, path.target), "rb") as f:
                    now = f.read()
                with open(log) as f:
                    injected = [line for line in f if "ENOSPC" in line and "(INJECTED)" in line]
                wrong = []
                if len(injected) != expected or any(LINE.match(line).group(1) != name for line in injected):
                    wrong.append(f"not failed once as asked: {injected}")
                if now not in (OLD, new):
                    wrong.append(f"a file of {len(now)} bytes, neither the old one nor the new")
                if now == OLD and not path.told(result):
                    wrong.append(f"the old file, but the failure not told: status {result.returncode}, "
                                 f"{result.stderr[:200]!r}")
                if names_left(folder, path):
                    wrong.append(f"left {names_left(folder, path)}")
                return f"{name} #{n}: " + "; ".join(wrong) if wrong else None

            with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
                failures = [f for f in pool.map(one_fault, calls) if f]
            kind = "without unnamed files" if without_unnamed else "as it goes"
            self.figures.append(f"{path.name} ({kind}): {len(calls)} faults, {len(calls) - len(failures)} held")
            return calls, failures
        finally:
            shutil.rmtree(work, ignore_errors=True)

    def check(self, path, without_unnamed):
        calls, failures = self.try_path(path, without_unnamed)
        print(self.figures[-1], *failures, sep="\n  ", file=sys.stderr)
        if not REPORT:
            self.assertEqual(failures, [])

    def test_zelk_app(self):
        self.check(PATHS[0], False)

    def test_zelk_app_without_unnamed_files(self):
        self.check(PATHS[0], True)

    def test_snap(self):
        self.check(PATHS[1], False)

    def test_snap_without_unnamed_files(self):
        self.check(PATHS[1], True)

    def test_record(self):
        self.check(PATHS[2], False)

    def test_record_without_unnamed_files(self):
        self.check(PATHS[2], True)


if __name__ == "__main__":
    if shutil.which("strace") is None:
        print("strace is not installed", file=sys.stderr)
        sys.exit(1)
    unittest.main()
