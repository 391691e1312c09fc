"""The viewer's CPU in tmux while a long piece comes in at a line speed
(--baud): the pack's KA-01.ANS two hundred times over, put in a copy of the
pack as MO-01.ANS, viewed for a few seconds at each speed given."""

import os
import shutil
import tempfile
import time

import process_cost
from measurements.common import PACK
from tmux_harness import Tmux

NAME = "baud-cpu"
SUMMARY = "the viewer's CPU in tmux while a long piece comes in at each line speed given (--baud)"
TARGETS = ["zelkview"]


def add_arguments(parser):
    parser.add_argument("speeds", nargs="*", type=int, default=[2400, 38400, 115200], metavar="BAUD",
                        help="the line speeds (2400 38400 115200)")
    parser.add_argument("--seconds", type=float, default=3, help="how long to watch each (3)")


def share_while_coming_in(viewer, pack, baud, seconds):
    with Tmux(80, 25) as t:
        t.start(f"{viewer} --baud {baud}", cwd=pack)
        t.wait_for_text("Press ENTER To Continue")
        t.send_keys("Space")
        t.wait_for_text("KA-01.ANS")
        t.send_keys("Right", *["Down"] * 8)  # MO-01.ANS
        t.wait_keys_read()
        t.send_keys("Enter")
        pid = t.program_pid()
        time.sleep(0.3)  # into the piece
        spent, wall = process_cost.watch(pid, seconds)
        t.send_keys("C-c")  # the piece cut short, its prompt
        t.wait_for_text("Press ENTER To Continue")
        t.send_keys("Space")
        t.wait_for_text("KA-01.ANS")
        t.send_keys("Escape")
        t.wait_exit()
    return spent.share(wall)


def run(args, build):
    with tempfile.TemporaryDirectory(prefix="measure-baud-") as pack:
        for name in os.listdir(PACK):
            if name.upper().endswith(".ANS"):
                shutil.copy(os.path.join(PACK, name), pack)
        with open(os.path.join(PACK, "KA-01.ANS"), "rb") as f:
            piece = f.read()
        with open(os.path.join(pack, "MO-01.ANS"), "wb") as f:
            f.write(piece[: piece.index(b"\x1a")] * 200 + b"\x1a")
        for baud in args.speeds:
            share = share_while_coming_in(build.zelkview, pack, baud, args.seconds)
            print(f"zelkview --baud {baud}: {share:.2f}% of one core while a piece comes in")
