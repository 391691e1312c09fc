"""The generator's logo in its pause, in tmux: the palette pulse written a
step a frame, each step a palette write at the next retrace, while the
program waits for a key. Its CPU time as a share of one core and its
wake-ups a second."""

import tempfile
import time

import process_cost
from tmux_harness import Tmux

NAME = "pulse-cpu"
SUMMARY = "the generator's logo pulsing in its pause in tmux: CPU and wake-ups a second"
TARGETS = ["zelkgen2"]


def add_arguments(parser):
    parser.add_argument("--seconds", type=float, default=10, help="how long to watch it (10)")


def run(args, build):
    with tempfile.TemporaryDirectory(prefix="measure-pulse-") as tmp, Tmux(80, 25) as t:
        t.start(build.zelkgen2, cwd=tmp)
        t.wait_for_text("Press Any Key....")
        pid = t.program_pid()
        time.sleep(1.5)  # past the logo's first second, which stands still
        spent, elapsed = process_cost.watch(pid, args.seconds)
        t.send_keys("C-c")
        t.wait_exit()
    print(f"zelkgen2 pulsing on its logo for {elapsed:.1f} s: {spent.told(elapsed)}")
