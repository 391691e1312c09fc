"""How soon a program on a terminal that has stopped reading ends once told
to: the terminal demo floods a pty of its own until the pty's buffer is full
and stays full, then SIGTERM, SIGHUP or a typed Ctrl-C; the time from that
to the program's end (its pidfd readable), the pty still unread. The host's
patience with such a terminal is what bounds it."""

import fcntl
import os
import select
import signal
import statistics
import struct
import termios
import time

NAME = "stall-exit"
SUMMARY = "how soon a program on a terminal that stopped reading ends after SIGTERM, SIGHUP or Ctrl-C"
TARGETS = ["terminal_demo"]
WAYS = (("SIGTERM", signal.SIGTERM), ("SIGHUP", signal.SIGHUP), ("Ctrl-C", None))


def add_arguments(parser):
    parser.add_argument("--runs", type=int, default=5, help="runs of each, the median and the longest told (5)")


def waiting_bytes(fd):
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0]


def start_flooding(demo):
    """The demo on a new pty of 80x25, read until it floods; (pid, master)."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    pid = os.fork()
    if pid == 0:
        os.login_tty(slave)
        os.execv(demo, [demo, "flood"])
    os.close(slave)
    seen, deadline = b"", time.monotonic() + 30
    while b"flooding" not in seen[-4096:]:
        if time.monotonic() > deadline:
            raise RuntimeError("the demo never started flooding")
        if select.select([master], [], [], 1)[0]:
            seen = seen[-4096:] + os.read(master, 65536)
    return pid, master


def wait_backed_up(master):
    """Until the bytes waiting in the pty stop growing: ten looks 10 ms apart."""
    last, same, deadline = -1, 0, time.monotonic() + 30
    while same < 10:
        if time.monotonic() > deadline:
            raise RuntimeError("the output never backed up")
        time.sleep(0.01)
        waiting = waiting_bytes(master)
        same = same + 1 if waiting > 0 and waiting == last else 0
        last = waiting


def time_to_end(demo, sig):
    pid, master = start_flooding(demo)
    ended = os.pidfd_open(pid)
    try:
        wait_backed_up(master)
        start = time.monotonic()
        if sig is None:
            os.write(master, b"\x03")
        else:
            os.kill(pid, sig)
        if not select.select([ended], [], [], 30)[0]:
            raise RuntimeError("still running 30 s after being told to end")
        return time.monotonic() - start
    finally:
        if not select.select([ended], [], [], 0)[0]:
            os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        os.close(ended)
        os.close(master)


def run(args, build):
    demo = build.program("tests/terminal_demo")
    for name, sig in WAYS:
        times = [time_to_end(demo, sig) * 1000 for _ in range(args.runs)]
        print(f"{name:8} on a stalled terminal: ended after a median {statistics.median(times):.1f} ms, "
              f"the longest {max(times):.1f} ms, over {args.runs} runs")
