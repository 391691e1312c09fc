#!/usr/bin/env bash
# Measures the generator's memory with standard input piped: from /dev/zero
# (one line that never ends) for SECONDS (default 5) in its first field,
# against an ordinary run whose pipe has given five answers and waits with
# the sixth field open. Prints the peak resident size (VmHWM) of each.
#   scripts/measure_pipe_memory.sh [SECONDS] [BUILD_DIR]
# Not a test: the figures depend on the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
build=${2:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target zelkgen2 >/dev/null
python3 - "$seconds" "$PWD/$build/gen/zelkgen2" <<'PY'
import os, sys, tempfile, time
sys.path.insert(0, "tests/e2e")
from tmux_harness import Tmux

seconds, generator = float(sys.argv[1]), sys.argv[2]


def generator_pid(t):
    """The zelkgen2 process among the pane's descendants."""
    todo = [int(t.tmux("display", "-p", "#{pane_pid}").strip())]
    while todo:
        pid = todo.pop()
        try:
            with open(f"/proc/{pid}/comm") as f:
                if f.read().strip() == "zelkgen2":
                    return pid
        except OSError:
            pass
        todo += Tmux._children(pid)
    raise AssertionError("no zelkgen2 running")


def status(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])  # kB


def peak_kib(command):
    with tempfile.TemporaryDirectory() as d, Tmux(80, 25, timeout=30) as t:
        t.start(command, cwd=d)
        t.wait_for_text("Press Any Key....")
        t.send_keys("Space")
        t.wait_for_text("I wanna Be zELKy")
        t.send_keys("Space")
        t.wait_for_text("Handle:")
        pid = generator_pid(t)
        time.sleep(seconds)
        peak, now = status(pid, "VmHWM"), status(pid, "VmRSS")
        cpu = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
        cpu_s = (int(cpu[11]) + int(cpu[12])) / os.sysconf("SC_CLK_TCK")
        t.signal()
        return peak, now, cpu_s


ordinary = peak_kib(f"(printf 'Nyx\\nAda\\nANSi\\nBoard\\n555\\n'; sleep 60) | {generator}")
zero = peak_kib(f"{generator} < /dev/zero")
print(f"ordinary run, sixth field open: peak {ordinary[0]} kB, now {ordinary[1]} kB")
print(f"/dev/zero for {seconds:g} s:         peak {zero[0]} kB, now {zero[1]} kB, CPU {zero[2]:.1f} s")
print(f"difference of the peaks: {zero[0] - ordinary[0]} kB")
PY
