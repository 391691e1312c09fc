"""The viewer on a pack's zip beside the same pack in a folder:
 - start to menu: the real time of a scripted run that starts the viewer and
   snaps its menu, on the demo pack's folder and on its zip (the median of
   --runs);
 - TYPE of a huge entry: the peak memory and real time of a scripted run
   that shows a piece of --size-mib MiB of block art, from a file in a folder
   and inflated from a zip."""

import os
import statistics
import sys
import tempfile
import zipfile

from measurements.common import PACK, run_measured, write_script

NAME = "zip"
SUMMARY = "the viewer on a zip beside a folder: start to menu, and TYPE of a 1 GiB piece inflated as it is shown"
TARGETS = ["zelkview"]


def add_arguments(parser):
    parser.add_argument("--size-mib", type=int, default=1024, help="the huge piece's size (1024)")
    parser.add_argument("--runs", type=int, default=20, help="start-to-menu runs, the median kept (20)")


def start_to_menu(viewer, work, runs):
    demo_zip = os.path.join(work, "demo.zip")
    with zipfile.ZipFile(demo_zip, "w", zipfile.ZIP_DEFLATED) as z:
        for name in sorted(os.listdir(PACK)):
            z.write(os.path.join(PACK, name), f"zelk/{name.lower()}")
    menu = write_script(work, "menu.script", ["key Space", "wait 0.5", "snap menu.txt"])
    for what, pack in (("folder", ["-C", PACK]), ("zip", [demo_zip])):
        run_measured([viewer, *pack, "--script", menu], work)  # the caches warmed
        times = [run_measured([viewer, *pack, "--script", menu], work).seconds * 1000 for _ in range(runs)]
        print(f"start to menu, {what:6}: median {statistics.median(times):.1f} ms "
              f"(min {min(times):.1f}, max {max(times):.1f}) over {runs} runs")


def huge_piece(viewer, work, size_mib):
    # Block art, a colour change every few cells.
    row = b"".join(b"\x1b[1;3%dm\xdb\xdb\xb2\xb1\xb0" % (i % 8) for i in range(16)) + b"\r\n"
    big = os.path.join(work, "big")
    os.mkdir(big)
    piece = os.path.join(big, "KA-01.ANS")
    block = row * 4096
    with open(piece, "wb") as f:
        for _ in range(size_mib * 1024 * 1024 // len(row) // 4096):
            f.write(block)
    big_zip = os.path.join(work, "big.zip")
    with zipfile.ZipFile(big_zip, "w", zipfile.ZIP_DEFLATED) as z:
        with z.open("KA-01.ANS", "w", force_zip64=True) as out, open(piece, "rb") as src:
            while chunk := src.read(1 << 20):
                out.write(chunk)
    inflated = os.path.getsize(piece)
    print(f"the piece: {inflated / 2**20:.0f} MiB, {os.path.getsize(big_zip) / 2**20:.1f} MiB zipped")
    # The headless machine lets a millisecond of virtual time pass for each
    # 16 KiB block: the wait gives the whole piece the time it takes.
    seconds = (inflated // 16384 + 1) / 1000 + 1
    script = write_script(work, "piece.script", ["key Space", "wait 0.5", "key Enter", f"wait {seconds:.0f}",
                                                 "snap piece.txt"])
    for what, pack in (("folder", ["-C", big]), ("zip", [big_zip])):
        took = run_measured([viewer, *pack, "--script", script], work)
        with open(os.path.join(work, "piece.txt"), encoding="utf-8") as f:
            if "Press ENTER To Continue" not in f.read():
                sys.exit(f"the {what}'s piece did not reach its end")
        print(f"TYPE of the piece, {what:6}: peak memory {took.peak_kib / 1024:.1f} MiB, {took.seconds:.1f} s")


def run(args, build):
    with tempfile.TemporaryDirectory(prefix="measure-zip-") as work:
        start_to_menu(build.zelkview, work, args.runs)
        huge_piece(build.zelkview, work, args.size_mib)
