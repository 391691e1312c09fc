#!/usr/bin/env bash
# Measures what a program spinning on kbhit costs on the real terminal: the
# demo's clock loop (kbhit, gettime, rewrite the clock) runs in tmux for
# SECONDS (default 10); prints its CPU time and how long after each real
# second the terminal received the clock's new digits.
#   scripts/measure_cpu.sh [SECONDS]
# Not a test: the figures depend on the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target terminal_demo >/dev/null
python3 - "$seconds" "$PWD/build/tests/terminal_demo" <<'PY'
import os, sys, time, tempfile
sys.path.insert(0, "tests/e2e")
from tmux_harness import Tmux

seconds, demo = float(sys.argv[1]), sys.argv[2]
log = tempfile.NamedTemporaryFile(prefix="clock-writes-", delete=False).name
logger_py = log + ".py"
with open(logger_py, "w") as f:  # timestamps each piece of output the program writes
    f.write("import sys, time\n"
            "out = open(sys.argv[1], 'w')\n"
            "while True:\n"
            "    d = sys.stdin.buffer.read1(65536)\n"
            "    if not d:\n"
            "        break\n"
            "    out.write('%.6f %d\\n' % (time.time(), len(d)))\n"
            "    out.flush()\n")
logger = f"python3 -u {logger_py} {log}"

def cpu_ns(pid):
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0])

with Tmux(80, 25) as t:
    t.start(f"{demo} clock")
    pid = t.program_pid()
    time.sleep(1.0)  # past the first frame
    t.tmux("pipe-pane", "-o", logger)
    start_cpu, start = cpu_ns(pid), time.monotonic()
    time.sleep(seconds)
    used_ns, elapsed = cpu_ns(pid) - start_cpu, time.monotonic() - start
    t.tmux("pipe-pane")
    t.send_keys("x")
    t.wait_exit()

with open(log) as f:
    writes = [(float(a), int(b)) for a, b in (line.split() for line in f)]
os.remove(log)
os.remove(logger_py)
lags = [(ts - int(ts)) * 1000 for ts, _ in writes]
print(f"clock loop for {elapsed:.1f} s: CPU {used_ns / 1e6:.1f} ms = {100 * used_ns / 1e9 / elapsed:.3f}% of one core")
if lags:
    print(f"{len(writes)} frames, {sum(n for _, n in writes) / len(writes):.1f} bytes each; "
          f"after the real second: mean {sum(lags) / len(lags):.1f} ms, max {max(lags):.1f} ms")
else:
    print("no frames seen")
PY
