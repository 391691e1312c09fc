#!/usr/bin/env bash
# Measures the generator with standard input piped, in tmux, the two pauses
# answered by keys: an ordinary run of six piped answers, and one whose pipe
# gives two answers and then /dev/zero (a line that never ends), which ends
# the piped answers once past its bound. Prints each whole run's peak
# resident size and CPU time (/usr/bin/time).
#   scripts/measure_pipe_memory.sh [BUILD_DIR]
# Not a test: the figures depend on the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target zelkgen2 >/dev/null
python3 - "$PWD/$build/gen/zelkgen2" <<'PY'
import os, sys, tempfile
sys.path.insert(0, "tests/e2e")
from tmux_harness import Tmux

generator = sys.argv[1]


def run(source):
    with tempfile.TemporaryDirectory() as d, Tmux(80, 25, timeout=30) as t:
        out = os.path.join(d, "time")
        t.start(f"{source} | /usr/bin/time -f '%M %U %S' -o {out} {generator}", cwd=d)
        t.wait_for_text("Press Any Key....")
        t.send_keys("Space")
        t.wait_for_text("I wanna Be zELKy")
        t.send_keys("Space")
        t.wait_exit()
        peak, user, system = open(out).read().split()[-3:]
        return int(peak), float(user) + float(system)


ordinary = run("printf 'Nyx\\nAda\\nANSi\\nBoard\\n555\\nme\\n'")
zero = run("(printf 'Nyx\\nAda\\n'; cat /dev/zero)")
print(f"six piped answers:          peak {ordinary[0]} kB, CPU {ordinary[1]:.2f} s for the whole run")
print(f"two answers, then /dev/zero: peak {zero[0]} kB, CPU {zero[1]:.2f} s for the whole run")
PY
