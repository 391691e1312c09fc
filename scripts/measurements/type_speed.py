"""TYPE on the real terminal: the viewer in tmux shows a piece of block art
of --size-mib MiB, from Enter to its prompt, beside the time tmux takes to
take in the same bytes from cat; the median of --runs each."""

import os
import random
import statistics
import tempfile
import time

from tmux_harness import Tmux

NAME = "type"
SUMMARY = "a 16 MiB piece viewed through TYPE in tmux, Enter to prompt, beside tmux taking in the same bytes from cat"
TARGETS = ["zelkview"]
END = b"PIECE-END-MARK"


def add_arguments(parser):
    parser.add_argument("--size-mib", type=int, default=16, help="the piece's size (16)")
    parser.add_argument("--runs", type=int, default=5, help="runs of each, the median kept (5)")


def write_piece(path, size_mib):
    """Rows of 80 cells of shades and blocks, a colour change every few
    cells, as block art is; the last row says where the piece ends. Its
    size in bytes and its rows."""
    rng = random.Random(1)
    rows = []
    for _ in range(200):
        row, col = bytearray(), 0
        while col < 80:
            run = min(rng.randint(2, 9), 80 - col)
            row += b"\x1b[%d;%dm" % (30 + rng.randrange(8), 40 + rng.randrange(8))
            row += bytes(rng.choice(b"\xb0\xb1\xb2\xdb\xdc\xdf ") for _ in range(run))
            col += run
        rows.append(bytes(row) + b"\r\n")
    block = b"".join(rows)
    repeats = -(-(size_mib << 20) // len(block))
    with open(path, "wb") as f:
        for _ in range(repeats):
            f.write(block)
        f.write(b"\x1b[0m" + END + b"\r\n")
    return os.path.getsize(path), repeats * len(rows)


def view_once(viewer, pack):
    with Tmux(80, 25, timeout=600) as t:
        t.start(viewer, cwd=pack)
        t.wait_for_text("Press")
        t.send_keys("Space")
        t.wait_for_text("KA-01")
        t.send_keys("Enter")
        start = time.monotonic()

        def shown():
            screen = t.text()  # one capture per look
            return END.decode() in screen and "TER To Continue" in screen

        t.wait_for(shown, "the prompt", 600)
        seconds = time.monotonic() - start
        t.send_keys("Space")
        t.send_keys("q")
        t.wait_exit()
        return seconds


def cat_once(piece, work):
    with Tmux(80, 25, timeout=600) as t:
        t.wait_for(lambda: t.text().strip() != "", "the shell")
        timing = os.path.join(work, "cat-seconds")
        if os.path.exists(timing):
            os.remove(timing)
        t.shell(f"TIMEFORMAT=%R; {{ time cat {piece} ; }} 2> {timing}")
        t.wait_for(lambda: os.path.exists(timing) and os.path.getsize(timing) > 0, "cat", 600)
        with open(timing) as f:
            return float(f.read().strip())


def run(args, build):
    with tempfile.TemporaryDirectory(prefix="measure-type-") as pack:
        piece = os.path.join(pack, "KA-01.ANS")
        size, rows = write_piece(piece, args.size_mib)
        print(f"piece: {size / 2**20:.1f} MiB, {rows} rows")
        viewer_s = statistics.median(view_once(build.zelkview, pack) for _ in range(args.runs))
        cat_s = statistics.median(cat_once(piece, pack) for _ in range(args.runs))
    mib = size / 2**20
    print(f"zelkview TYPE, Enter to prompt: {viewer_s:.2f} s ({mib / viewer_s:.1f} MiB/s)")
    print(f"tmux taking in the same bytes:  {cat_s:.2f} s ({mib / cat_s:.1f} MiB/s)")
    print(f"ratio: {cat_s / viewer_s:.1f}x")
