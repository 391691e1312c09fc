"""What several measurements share: the build they measure, a program run
with its real time and peak memory taken, scripts written for --script."""

import os
import subprocess
import tempfile
import time
from dataclasses import dataclass

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PACK = os.path.join(ROOT, "pack")


class Build:
    """A build folder, configured from this tree when it has never been;
    `make` brings the targets asked for up to date."""

    def __init__(self, folder):
        self.folder = os.path.abspath(folder)

    def make(self, targets):
        if not targets:
            return
        if not os.path.exists(os.path.join(self.folder, "CMakeCache.txt")):
            subprocess.run(["cmake", "-S", ROOT, "-B", self.folder], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", self.folder, "-j", str(os.cpu_count() or 1), "--target", *targets],
                       check=True, stdout=subprocess.DEVNULL)

    def program(self, path):
        return os.path.join(self.folder, path)

    @property
    def zelkview(self):
        return self.program("view/zelkview")

    @property
    def zelkgen2(self):
        return self.program("gen/zelkgen2")


@dataclass
class Run:
    seconds: float  # real time, /usr/bin/time's own start included
    peak_kib: int  # the largest resident size
    cpu_seconds: float  # user and system


def run_measured(args, cwd, stdout=subprocess.DEVNULL):
    """Runs `args` to its end under /usr/bin/time and returns what it took.
    (Not wait4 on a child of ours: the child's peak would count this
    interpreter's pages from before the exec.) A run that fails raises, with
    what it wrote to its standard error."""
    with tempfile.TemporaryDirectory(prefix="measured-") as tmp:
        told, errors = os.path.join(tmp, "time"), os.path.join(tmp, "errors")
        with open(errors, "wb") as err:
            start = time.perf_counter()
            done = subprocess.run(["/usr/bin/time", "-f", "%M %U %S", "-o", told, *args], cwd=cwd,
                                  stdout=stdout, stdin=subprocess.DEVNULL, stderr=err)
            seconds = time.perf_counter() - start
        if done.returncode != 0:
            with open(errors, errors="replace") as f:
                raise RuntimeError(f"{' '.join(args)} ended with {done.returncode}: {f.read().strip()}")
        with open(told) as f:
            peak, user, system = f.read().split()[-3:]
    return Run(seconds, int(peak), float(user) + float(system))


def write_script(folder, name, lines):
    """A --script file of `lines` in `folder`; its path."""
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return path

