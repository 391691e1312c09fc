"""A long recording: ten minutes (or --seconds) of a screen of blinking cells
recorded by the viewer's `record`, a new full frame at every blink. The
run's real time and peak memory, the GIF's size, its frames, the sum of
their delays and the shortest one; fails when the delays do not add up to
the length within a hundredth or one is under two hundredths."""

import os
import sys
import tempfile

from measurements.common import run_measured, write_script

NAME = "record-memory"
SUMMARY = "a record of ten minutes of blinking cells: real time, peak memory, the GIF's size and its delays checked"
TARGETS = ["zelkview"]


def add_arguments(parser):
    parser.add_argument("--seconds", type=float, default=600, help="the recording's length (600)")


def blinking_screen():
    """Every cell of the screen blinking, in colours and characters that
    change from cell to cell (little for the GIF to compress), but the last,
    so that the piece ends without a scroll."""
    out, state = bytearray(b"\x1b[2J"), 1
    for _ in range(80 * 25 - 1):
        state = (state * 1103515245 + 12345) % 2**31
        out += b"\x1b[0;5;%d;%d;%dm%c" % (1 if state >> 8 & 1 else 22, 30 + (state >> 9) % 8,
                                           40 + (state >> 12) % 8, 0xB0 + (state >> 16) % 0x30)
    return bytes(out) + b"\x1a"


def gif_delays(data):
    """The delay of each frame, in hundredths, from the graphic control
    extensions (21 F9 04 flags delay-lo delay-hi)."""
    delays, i = [], 13 + (3 << ((data[10] & 7) + 1) if data[10] & 0x80 else 0)
    while i < len(data) and data[i] != 0x3B:
        if data[i] == 0x21:
            if data[i + 1] == 0xF9:
                delays.append(data[i + 4] | data[i + 5] << 8)
            i += 2
        elif data[i] == 0x2C:
            flags = data[i + 9]
            i += 10 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0) + 1
        else:
            raise ValueError(f"not a GIF block at {i}")
        while data[i]:  # the data sub-blocks
            i += data[i] + 1
        i += 1
    return delays


def run(args, build):
    with tempfile.TemporaryDirectory(prefix="measure-record-") as work:
        os.mkdir(os.path.join(work, "pack"))
        with open(os.path.join(work, "pack", "KA-01.ANS"), "wb") as f:
            f.write(blinking_screen())
        script = write_script(work, "record.script", ["wait 0.5", "key Space", "wait 1", "key Enter", "wait 0.5",
                                                       f"record blink.gif {args.seconds:g}"])
        took = run_measured([build.zelkview, "-C", "pack", "--script", script], work)
        print(f"the run: {took.seconds:.1f} s real, peak {took.peak_kib} KiB")
        gif = os.path.join(work, "blink.gif")
        with open(gif, "rb") as f:
            delays = gif_delays(f.read())
        print(f"GIF {os.path.getsize(gif) / 1e6:.1f} MB, {len(delays)} frames, delays adding up to "
              f"{sum(delays) / 100:.2f} s, the shortest {min(delays)}/100 s")
    if abs(sum(delays) - round(args.seconds * 100)) > 1 or min(delays) < 2:
        sys.exit("the delays do not keep time")
