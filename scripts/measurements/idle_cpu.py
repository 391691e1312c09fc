"""The viewer idle on its menu in tmux, its clock running (the DOS program
spins on kbhit and gettime): its CPU time as a share of one core, its
wake-ups a second, and how long after each real second the terminal
received the clock's new digits (each piece of output timestamped as tmux
pipes it out)."""

import os
import sys
import tempfile
import time

import process_cost
from measurements.common import PACK
from tmux_harness import Tmux

NAME = "cpu"
SUMMARY = "the viewer idle on its menu in tmux: CPU, wake-ups a second, the clock's lag behind the real second"
TARGETS = ["zelkview"]

# Reads the pane's output and writes, for each piece, its time and size.
LOGGER = """import sys, time
out = open(sys.argv[1], 'w')
while True:
    d = sys.stdin.buffer.read1(65536)
    if not d:
        break
    out.write('%.6f %d\\n' % (time.time(), len(d)))
    out.flush()
"""


def add_arguments(parser):
    parser.add_argument("--seconds", type=float, default=10, help="how long to watch it (10)")


def run(args, build):
    with tempfile.TemporaryDirectory(prefix="measure-cpu-") as tmp:
        log, logger = os.path.join(tmp, "writes"), os.path.join(tmp, "logger.py")
        with open(logger, "w") as f:
            f.write(LOGGER)
        with Tmux(80, 25) as t:
            t.start(build.zelkview, cwd=PACK)
            t.wait_for_text("Press ENTER To Continue")
            t.send_keys("Space")
            t.wait_for_text("KA-01.ANS")
            pid = t.program_pid()
            time.sleep(1.0)  # past the menu's first frames
            t.tmux("pipe-pane", "-o", f"{sys.executable} -u {logger} {log}")
            spent, elapsed = process_cost.watch(pid, args.seconds)
            t.tmux("pipe-pane")
            t.send_keys("Escape")
            t.wait_exit()
        with open(log) as f:
            writes = [(float(a), int(b)) for a, b in (line.split() for line in f)]
    print(f"zelkview on its menu for {elapsed:.1f} s: {spent.told(elapsed)}")
    if not writes:
        print("no frames seen")
        return
    lags = [(ts - int(ts)) * 1000 for ts, _ in writes]
    print(f"{len(writes)} frames, {sum(n for _, n in writes) / len(writes):.1f} bytes each; "
          f"after the real second: mean {sum(lags) / len(lags):.1f} ms, max {max(lags):.1f} ms")
