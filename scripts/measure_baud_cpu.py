#!/usr/bin/env python3
"""CPU time of the viewer in tmux while a long piece comes in at a line speed
(--baud): the pack's KA-01.ANS two hundred times over, put in a copy of the
pack as MO-01.ANS, viewed for 3 s at each speed given.

    python3 scripts/measure_baud_cpu.py BUILD/view/zelkview PACK_DIR [BAUD ...]
"""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from tmux_harness import Tmux  # noqa: E402

PROMPT = "Press ENTER To Continue"


def measure(program, pack, baud, seconds=3.0):
    with Tmux(80, 25) as t:
        t.start(f"{program} --baud {baud}", cwd=pack)
        t.wait_for_text(PROMPT)
        t.send_keys("Space")
        t.wait_for_text("KA-01.ANS")
        t.send_keys("Right", *["Down"] * 8)  # MO-01.ANS
        time.sleep(0.5)
        t.send_keys("Enter")
        pid, tick = t.program_pid(), os.sysconf("SC_CLK_TCK")

        def cpu():
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / tick

        time.sleep(0.3)
        before, start = cpu(), time.monotonic()
        time.sleep(seconds)
        used, wall = cpu() - before, time.monotonic() - start
        t.send_keys("C-c")
    return 100 * used / wall


def main():
    program, pack = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    speeds = sys.argv[3:] or ["2400", "38400", "115200"]
    with tempfile.TemporaryDirectory() as tmp:
        for name in os.listdir(pack):
            if name.upper().endswith(".ANS"):
                shutil.copy(os.path.join(pack, name), tmp)
        with open(os.path.join(pack, "KA-01.ANS"), "rb") as f:
            piece = f.read()
        with open(os.path.join(tmp, "MO-01.ANS"), "wb") as f:
            f.write(piece[: piece.index(b"\x1a")] * 200 + b"\x1a")
        for baud in speeds:
            print(f"zelkview --baud {baud}: {measure(program, tmp, baud):.2f}% of one core while a piece comes in")


if __name__ == "__main__":
    main()
