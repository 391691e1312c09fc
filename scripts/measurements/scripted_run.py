"""Real time and peak memory of scripted runs of the viewer on the demo
pack: through all 26 pieces (a PNG and a text snap of each), and a single
snap."""

import os
import tempfile

from measurements.common import PACK, run_measured, write_script

NAME = "scripted-run"
SUMMARY = "real time and peak memory of a scripted run through all 26 pieces and of one snap"
TARGETS = ["zelkview"]


def add_arguments(parser):
    pass


def tour():
    """The title, the menu, then each slot: Enter, a snap of the piece, back,
    on to the next (down the first column, up the second)."""
    lines = ["wait 0.5", "snap title.png", "key Space", "wait 0.5", "snap menu.png"]
    for i in range(26):
        lines += ["key Enter", "wait 0.3", f"snap piece{i:02}.png", f"snap piece{i:02}.txt", "key Space", "wait 0.2"]
        if i != 25:
            lines += ["key " + ("Down" if i < 12 else "Right" if i == 12 else "Up"), "wait 0.1"]
    return lines + ["key q", "wait 0.5"]


def run(args, build):
    with tempfile.TemporaryDirectory(prefix="measure-scripted-") as work:
        for what, lines in (("26 pieces, 28 PNG + 26 text:", tour()),
                            ("one PNG snap:", ["wait 1", "key Space", "wait 1", "snap menu.png"])):
            script = write_script(work, "run.script", lines)
            took = run_measured([build.zelkview, "-C", PACK, "--script", script], work)
            print(f"{what:30} {took.seconds:.2f} s real, peak {took.peak_kib} KiB")
        snaps = [n for n in os.listdir(work) if n.endswith((".png", ".txt"))]
        print(f"snaps written: {len(snaps)}")
