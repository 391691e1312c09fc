#!/usr/bin/env bash
# Measures a long recording: ten minutes (or SECONDS) of a screen of blinking
# cells recorded by the viewer's `record`, a new full frame at every blink.
# Prints the run's real time and peak memory (/usr/bin/time -v), the GIF's
# size, its frames, the sum of their delays and the shortest one, and fails
# when the delays do not add up to the length within a hundredth or one is
# under two hundredths.
#   scripts/measure_record_memory.sh [SECONDS] [ZELKVIEW]
# Not a test: the figures depend on the machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
zelkview=${2:+$(realpath "$2")}
if [ -z "$zelkview" ]; then
  cmake -S "$root" -B "$root/build" >/dev/null
  cmake --build "$root/build" -j "$(nproc)" --target zelkview >/dev/null
  zelkview=$root/build/view/zelkview
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/pack"
# KA-01.ANS: every cell of the screen blinking, in colours and characters
# that change from cell to cell (little for the GIF to compress), but the
# last, so that the piece ends without a scroll.
/usr/bin/python3 - "$work/pack/KA-01.ANS" <<'PY'
import sys
out, state = bytearray(b"\x1b[2J"), 1
for i in range(80 * 25 - 1):
    state = (state * 1103515245 + 12345) % 2**31
    out += b"\x1b[0;5;%d;%d;%dm%c" % (1 if state >> 8 & 1 else 22, 30 + (state >> 9) % 8, 40 + (state >> 12) % 8,
                                       0xB0 + (state >> 16) % 0x30)
open(sys.argv[1], "wb").write(bytes(out) + b"\x1a")
PY
cat >"$work/record.script" <<SCRIPT
wait 0.5
key Space
wait 1
key Enter
wait 0.5
record blink.gif $seconds
SCRIPT
(cd "$work" && /usr/bin/time -v "$zelkview" -C pack --script record.script 2>time.txt >/dev/null)
grep -E "Elapsed|Maximum resident" "$work/time.txt" | sed 's/^\s*//'
/usr/bin/python3 - "$work/blink.gif" "$seconds" <<'PY'
import os, sys
data = open(sys.argv[1], "rb").read()
want = round(float(sys.argv[2]) * 100)
# The delays from each graphic control extension (21 F9 04 flags delay-lo delay-hi).
delays, i = [], 13 + (3 << ((data[10] & 7) + 1) if data[10] & 0x80 else 0)
while i < len(data) and data[i] != 0x3B:
    if data[i] == 0x21:
        if data[i + 1] == 0xF9:
            delays.append(data[i + 4] | data[i + 5] << 8)
        i += 2
        while data[i]:
            i += data[i] + 1
        i += 1
    elif data[i] == 0x2C:
        flags = data[i + 9]
        i += 10 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0) + 1
        while data[i]:
            i += data[i] + 1
        i += 1
    else:
        sys.exit(f"not a GIF block at {i}")
print(f"GIF {os.path.getsize(sys.argv[1]) / 1e6:.1f} MB, {len(delays)} frames, delays adding up to "
      f"{sum(delays) / 100:.2f} s, the shortest {min(delays)}/100 s")
if abs(sum(delays) - want) > 1 or min(delays) < 2:
    sys.exit("the delays do not keep time")
PY
