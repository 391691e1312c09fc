#!/usr/bin/env bash
# Measures the viewer on a pack's zip against the same pack in a folder:
#  - start to menu: real time of a scripted run that starts the viewer and
#    snaps its menu, on the demo pack's folder and on its zip (median of RUNS,
#    default 20);
#  - TYPE of a huge entry: peak memory (/usr/bin/time -v) and real time of a
#    scripted run that shows a piece of SIZE MiB (default 1024) of block art,
#    from a file in a folder and inflated from a zip.
#   scripts/measure_zip.sh [SIZE_MIB] [RUNS] [BUILD_DIR]
# Not a test: the figures depend on the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
size=${1:-1024}
runs=${2:-20}
build=${3:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target zelkview >/dev/null
/usr/bin/python3 - "$size" "$runs" "$PWD/$build/view/zelkview" "$PWD/pack" <<'PY'
import os, re, statistics, subprocess, sys, tempfile, time, zipfile

size_mib, runs, viewer, pack = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
work = tempfile.TemporaryDirectory(prefix="measure-zip-")
w = work.name

def script(name, lines):
    path = os.path.join(w, name)
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return path

def zip_folder(folder, path, top="zelk"):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name in sorted(os.listdir(folder)):
            z.write(os.path.join(folder, name), f"{top}/{name.lower()}")

menu = script("menu.script", ["key Space", "wait 0.5", "snap menu.txt"])
demo_zip = os.path.join(w, "demo.zip")
zip_folder(pack, demo_zip)

def real_time(args):
    start = time.perf_counter()
    subprocess.run([viewer, *args, "--script", menu], cwd=w, check=True, capture_output=True)
    return time.perf_counter() - start

for what, args in (("folder", ["-C", pack]), ("zip", [demo_zip])):
    real_time(args)  # warm the caches
    times = [real_time(args) for _ in range(runs)]
    print(f"start to menu, {what:6}: median {statistics.median(times) * 1000:.1f} ms "
          f"(min {min(times) * 1000:.1f}, max {max(times) * 1000:.1f}) over {runs} runs")

# A piece of block art, a colour change every few cells, SIZE MiB long.
row = b"".join(b"\x1b[1;3%dm\xdb\xdb\xb2\xb1\xb0" % (i % 8) for i in range(16)) + b"\r\n"
big = os.path.join(w, "big")
os.mkdir(big)
rows_wanted = size_mib * 1024 * 1024 // len(row)
block = row * 4096
with open(os.path.join(big, "KA-01.ANS"), "wb") as f:
    for _ in range(rows_wanted // 4096):
        f.write(block)
big_zip = os.path.join(w, "big.zip")
with zipfile.ZipFile(big_zip, "w", zipfile.ZIP_DEFLATED) as z:
    with z.open("KA-01.ANS", "w", force_zip64=True) as out, open(os.path.join(big, "KA-01.ANS"), "rb") as src:
        while chunk := src.read(1 << 20):
            out.write(chunk)
inflated = os.path.getsize(os.path.join(big, "KA-01.ANS"))
print(f"the piece: {inflated / 2**20:.0f} MiB, {os.path.getsize(big_zip) / 2**20:.1f} MiB zipped")
# The headless machine lets a millisecond of virtual time pass for each
# 16 KiB block: the wait gives the whole piece the time it takes.
blocks = inflated // 16384 + 1
piece = script("piece.script", ["key Space", "wait 0.5", "key Enter", f"wait {blocks / 1000 + 1:.0f}", "snap piece.txt"])
for what, args in (("folder", ["-C", big]), ("zip", [big_zip])):
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-v", viewer, *args, "--script", piece], cwd=w, check=True,
                          capture_output=True, text=True)
    took = time.perf_counter() - start
    rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", done.stderr).group(1))
    with open(os.path.join(w, "piece.txt"), encoding="utf-8") as f:
        if "Press ENTER To Continue" not in f.read():
            sys.exit(f"the {what}'s piece did not reach its end")
    print(f"TYPE of the piece, {what:6}: peak memory {rss / 1024:.1f} MiB, {took:.1f} s")
PY
