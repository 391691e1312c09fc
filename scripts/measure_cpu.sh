#!/usr/bin/env bash
# Measures what the viewer costs while it sits on its menu, its clock running
# (the DOS program spins on kbhit and gettime): zelkview on the demo pack in
# tmux for SECONDS (default 10). Prints
#   - its CPU time, from /proc/PID/schedstat, as a share of one core;
#   - its wake-ups a second, from voluntary_ctxt_switches in /proc/PID/status
#     (each time it went to sleep of its own accord);
#   - how long after each real second the terminal received the clock's
#     new digits.
#   scripts/measure_cpu.sh [SECONDS] [BUILD_DIR]
# Not a test: the figures depend on the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
build=${2:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target zelkview >/dev/null
python3 - "$seconds" "$PWD/$build/view/zelkview" "$PWD/pack" <<'PY'
import os, sys, time, tempfile
sys.path.insert(0, "tests/e2e")
from tmux_harness import Tmux

seconds, viewer, pack = float(sys.argv[1]), sys.argv[2], sys.argv[3]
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

def sleeps(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    raise RuntimeError("no voluntary_ctxt_switches")

with Tmux(80, 25) as t:
    t.start(viewer, cwd=pack)
    t.wait_for_text("Press ENTER To Continue")
    t.send_keys("Space")
    t.wait_for_text("KA-01.ANS")
    pid = t.program_pid()
    time.sleep(1.0)  # past the menu's first frames
    t.tmux("pipe-pane", "-o", logger)
    start_cpu, start_sleeps, start = cpu_ns(pid), sleeps(pid), time.monotonic()
    time.sleep(seconds)
    used_ns, woke, elapsed = cpu_ns(pid) - start_cpu, sleeps(pid) - start_sleeps, time.monotonic() - start
    t.tmux("pipe-pane")
    t.send_keys("Escape")
    t.wait_exit()

with open(log) as f:
    writes = [(float(a), int(b)) for a, b in (line.split() for line in f)]
os.remove(log)
os.remove(logger_py)
lags = [(ts - int(ts)) * 1000 for ts, _ in writes]
print(f"zelkview on its menu for {elapsed:.1f} s: CPU {used_ns / 1e6:.1f} ms = "
      f"{100 * used_ns / 1e9 / elapsed:.3f}% of one core; {woke / elapsed:.1f} wake-ups a second")
if lags:
    print(f"{len(writes)} frames, {sum(n for _, n in writes) / len(writes):.1f} bytes each; "
          f"after the real second: mean {sum(lags) / len(lags):.1f} ms, max {max(lags):.1f} ms")
else:
    print("no frames seen")
PY
