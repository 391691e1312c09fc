#!/usr/bin/env bash
# Measures TYPE on the real terminal: the viewer in tmux shows a piece of
# SIZE MiB (default 16) of coloured block art, from Enter to its prompt, next
# to the time tmux takes to take in the same bytes from cat; the median of
# RUNS (default 5) each.
#   scripts/measure_type.sh [SIZE_MIB] [RUNS] [BUILD_DIR]
# Not a test: the figures depend on the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
size=${1:-16}
runs=${2:-5}
build=${3:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target zelkview >/dev/null
python3 - "$size" "$runs" "$PWD/$build/view/zelkview" <<'PY'
import os, random, statistics, sys, tempfile, time
sys.path.insert(0, "tests/e2e")
from tmux_harness import Tmux

size_mib, runs, viewer = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
pack = tempfile.TemporaryDirectory(prefix="measure-type-")
piece = os.path.join(pack.name, "KA-01.ANS")
# Rows of 80 cells of shades and blocks, a colour change every few cells,
# as block art is; the last row says where the piece ends.
rng = random.Random(1)
rows = []
for _ in range(200):
    row = bytearray()
    col = 0
    while col < 80:
        run = min(rng.randint(2, 9), 80 - col)
        row += b"\x1b[%d;%dm" % (30 + rng.randrange(8), 40 + rng.randrange(8))
        row += bytes(rng.choice(b"\xb0\xb1\xb2\xdb\xdc\xdf ") for _ in range(run))
        col += run
    rows.append(bytes(row) + b"\r\n")
block = b"".join(rows)
with open(piece, "wb") as f:
    written = 0
    while written < size_mib << 20:
        f.write(block)
        written += len(block)
    f.write(b"\x1b[0mPIECE-END-MARK\r\n")
    written += 20
print(f"piece: {written / 2**20:.1f} MiB, {written // len(block) * len(rows)} rows")

def view_once():
    with Tmux(80, 25, timeout=600) as t:
        t.start(viewer, cwd=pack.name)
        t.wait_for_text("Press")
        t.send_keys("Space")
        t.wait_for_text("KA-01")
        t.send_keys("Enter")
        start = time.monotonic()
        def shown():
            screen = t.text()  # one capture per look
            return "PIECE-END-MARK" in screen and "TER To Continue" in screen

        t.wait_for(shown, "the prompt", 600)
        seconds = time.monotonic() - start
        t.send_keys("Space")
        t.send_keys("q")
        t.wait_exit()
        return seconds


def cat_once():
    with Tmux(80, 25, timeout=600) as t:
        t.wait_for(lambda: t.text().strip() != "", "the shell")
        timing = os.path.join(pack.name, "cat-seconds")
        if os.path.exists(timing):
            os.remove(timing)
        t.shell(f"TIMEFORMAT=%R; {{ time cat {piece} ; }} 2> {timing}")
        t.wait_for(lambda: os.path.exists(timing) and os.path.getsize(timing) > 0, "cat", 600)
        return float(open(timing).read().strip())


viewer_s = statistics.median(view_once() for _ in range(runs))
cat_s = statistics.median(cat_once() for _ in range(runs))
print(f"zelkview TYPE, Enter to prompt: {viewer_s:.2f} s ({written / 2**20 / viewer_s:.1f} MiB/s)")
print(f"tmux taking in the same bytes:  {cat_s:.2f} s ({written / 2**20 / cat_s:.1f} MiB/s)")
print(f"ratio: {cat_s / viewer_s:.1f}x")
PY
