"""A second real terminal for the end-to-end tests: libvterm behind a
pseudo-terminal. Python 3 standard library only, and the `vterm_screen`
program built beside the tests (tests/e2e/vterm_screen.cpp).

tmux's capture leaves out the cells an erase painted; libvterm reports every
cell with the colours it shows, the terminal's own default as None. So this
is the terminal to check what a program paints, or must not paint, beside
its screen:

    with VtermPty(VTERM_SCREEN, 120, 35) as t:
        t.start(["/path/to/zelkview"], cwd="/path/to/pack")
        t.wait_for_text("some text")
        t.send(b"\\r")
        rows = t.screen()           # rows of Cell(char, fg, bg), as tmux_harness
        status = t.wait_exit()      # exit status, or -N after signal N

The program's output is kept whole and replayed into a fresh libvterm for
each look at the screen; resizing is not modelled.
"""

import fcntl
import os
import struct
import subprocess
import termios
import threading
import time

from tmux_harness import Cell


class VtermPty:
    # The timeout is a fail-safe for the waits, which poll for what they need.
    def __init__(self, vterm_screen, width, height, timeout=60.0):
        self.vterm_screen = vterm_screen
        self.width, self.height, self.timeout = width, height, timeout
        self.process = None
        self._output = bytearray()
        self._lock = threading.Lock()
        self._master = self._slave = None
        self._reader = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def start(self, argv, cwd=None, env=None):
        """Starts `argv` in a new session on a pty of the terminal's size."""
        self._master, self._slave = os.openpty()
        fcntl.ioctl(self._master, termios.TIOCSWINSZ, struct.pack("HHHH", self.height, self.width, 0, 0))
        environment = dict(os.environ if env is None else env, TERM="xterm-256color", COLORTERM="truecolor")
        slave = self._slave

        def controlling_terminal():
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen(argv, cwd=cwd, env=environment, stdin=slave, stdout=slave, stderr=slave,
                                        preexec_fn=controlling_terminal, close_fds=True)
        # The program holds the only slave end now: when it ends, reads of
        # the master end, once drained, fail and the reader stops.
        os.close(self._slave)
        self._slave = None
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        while True:
            try:
                data = os.read(self._master, 65536)
            except OSError:
                return
            if not data:
                return
            with self._lock:
                self._output += data

    def send(self, data):
        os.write(self._master, data)

    def output(self):
        with self._lock:
            return bytes(self._output)

    def screen(self):
        """The screen as rows of Cells, colours as (r, g, b) or None."""
        text = subprocess.run([self.vterm_screen, str(self.width), str(self.height)], input=self.output(),
                              stdout=subprocess.PIPE, check=True).stdout.decode()
        rows = []
        for line in text.splitlines():
            row = []
            for cell in line.split(" "):
                cp, fg, bg = cell.split("/")
                row.append(Cell(chr(int(cp, 16)), self._colour(fg), self._colour(bg)))
            rows.append(row)
        return rows

    @staticmethod
    def _colour(hex_or_dash):
        if hex_or_dash == "-":
            return None
        return tuple(int(hex_or_dash[i:i + 2], 16) for i in (0, 2, 4))

    def text(self):
        return "\n".join("".join(c.char for c in row) for row in self.screen())

    def wait_for(self, predicate, what, timeout=None):
        deadline = time.monotonic() + (timeout or self.timeout)
        while time.monotonic() < deadline:
            if predicate():
                return
            time.sleep(0.05)
        raise AssertionError(f"timed out waiting for {what}; screen:\n{self.text()}")

    def wait_for_text(self, text, timeout=None):
        self.wait_for(lambda: text in self.text(), repr(text), timeout)

    def wait_exit(self, timeout=None):
        """The exit status once the program has ended (-N after signal N),
        with all it wrote read."""
        status = self.process.wait(timeout or self.timeout)
        self._reader.join(timeout or self.timeout)  # the last bytes read off the pty
        return status

    def close(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for fd in (self._slave, self._master):
            if fd is not None:
                try:
                    os.close(fd)
                except OSError:
                    pass
        self._slave = self._master = None
