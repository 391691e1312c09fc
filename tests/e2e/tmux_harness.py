"""Runs a program in a real terminal (tmux) as a person would, and reads the
screen back cell for cell. Python 3 standard library only.

Use it from a test script next to this file:

    import os, sys
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from tmux_harness import Tmux, TmuxTestCase

    with Tmux(width=80, height=25) as t:           # a private tmux server: truecolor, UTF-8, no status line
        t.start("/path/to/zelkview", cwd="/path/to/pack")   # typed into the pane's shell
        t.wait_for_text("some text")                # polls the screen, fails after a timeout
        t.send_keys("Down", "Enter", "F1")          # tmux key names (see tmux(1), send-keys)
        t.send_text("an answer")                    # literal text, as typed
        rows = t.screen()                           # rows of Cell(char, fg, bg); colours as (r, g, b)
        assert t.text_row(0).startswith("...")      # one row's characters
        status = t.wait_exit()                      # the program's exit status, as the shell saw it
        assert t.stty_after() == t.stty_before()    # terminal modes given back
        assert t.cursor_visible()

`start` records `stty -g` before the program and after it ends, and its exit
status ($?, so 128+N after signal N). `program_pid()` finds the running program
(the pane shell's child) for `signal()`. Every wait has a timeout and raises
AssertionError with the screen's text when it runs out. Needs tmux >= 3.2.

tmux's capture leaves out the cells that an erase to the end of the row (EL)
cleared, so `screen()` reads them as blanks of the default colours (None)
even though tmux shows them in the erasing background: a row that ends in
blanks of a colour cannot be checked for that colour this way.
"""

import fcntl
import os
import re
import shlex
import signal as _signal
import struct
import subprocess
import tempfile
import termios
import time
import unittest
from dataclasses import dataclass

_SGR = re.compile(r"\x1b\[([0-9;:]*)m")

# The 16 colours as tmux reports SGR 30-37/90-97 (VGA values).
_ANSI16 = [
    (0x00, 0x00, 0x00), (0xAA, 0x00, 0x00), (0x00, 0xAA, 0x00), (0xAA, 0x55, 0x00),
    (0x00, 0x00, 0xAA), (0xAA, 0x00, 0xAA), (0x00, 0xAA, 0xAA), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0xFF, 0x55, 0x55), (0x55, 0xFF, 0x55), (0xFF, 0xFF, 0x55),
    (0x55, 0x55, 0xFF), (0xFF, 0x55, 0xFF), (0x55, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]


def xterm256(n):
    """The colour of entry `n` of the xterm 256-colour palette, as (r, g, b)."""
    if n < 16:
        return _ANSI16[n]
    if n < 232:
        levels = (0, 95, 135, 175, 215, 255)
        n -= 16
        return (levels[n // 36], levels[n // 6 % 6], levels[n % 6])
    g = 8 + 10 * (n - 232)
    return (g, g, g)


@dataclass
class Cell:
    char: str
    fg: object  # (r, g, b), or None for the terminal's default
    bg: object


def parse_capture(text, width):
    """Rows of Cells from `tmux capture-pane -p -e -N` output."""
    rows = []
    fg = bg = None
    for line in text.split("\n"):
        cells = []
        pos = 0
        for m in _SGR.finditer(line + "\x1b[m"):
            for ch in line[pos:m.start()]:
                cells.append(Cell(ch, fg, bg))
            pos = m.end()
            if m.end() > len(line):
                break
            params = [int(p) if p else 0 for p in re.split("[;:]", m.group(1))] if m.group(1) else [0]
            i = 0
            while i < len(params):
                p = params[i]
                if p == 0:
                    fg = bg = None
                elif p in (38, 48) and i + 1 < len(params):
                    if params[i + 1] == 2 and i + 4 < len(params):
                        colour = tuple(params[i + 2:i + 5])
                        i += 4
                    elif params[i + 1] == 5 and i + 2 < len(params):
                        colour = xterm256(params[i + 2])
                        i += 2
                    else:
                        colour = None
                    if p == 38:
                        fg = colour
                    else:
                        bg = colour
                elif p == 39:
                    fg = None
                elif p == 49:
                    bg = None
                elif 30 <= p <= 37:
                    fg = _ANSI16[p - 30]
                elif 90 <= p <= 97:
                    fg = _ANSI16[p - 90 + 8]
                elif 40 <= p <= 47:
                    bg = _ANSI16[p - 40]
                elif 100 <= p <= 107:
                    bg = _ANSI16[p - 100 + 8]
                i += 1
        while len(cells) < width:
            cells.append(Cell(" ", None, None))
        rows.append(cells[:width])
    return rows


class Tmux:
    # Every wait polls for what it needs; the timeout is a fail-safe only, as
    # long as a loaded two-core machine running the sanitizers' build needs.
    def __init__(self, width=80, height=25, env=None, timeout=60.0):
        self.width = width
        self.height = height
        self.timeout = timeout
        self._dir = tempfile.TemporaryDirectory(prefix="tmux-harness-")
        self.socket = os.path.join(self._dir.name, "socket")
        conf = os.path.join(self._dir.name, "tmux.conf")
        with open(conf, "w") as f:
            f.write('set -g default-terminal "tmux-256color"\n')
            f.write('set -ga terminal-overrides ",*:Tc"\n')
            f.write("set -g status off\n")
            f.write("set -g escape-time 0\n")
            f.write("set -g history-limit 1000\n")
        self.env = {"COLORTERM": "truecolor", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        if env:
            self.env.update(env)
        args = ["new-session", "-d", "-x", str(width), "-y", str(height)]
        for k, v in self.env.items():
            args += ["-e", f"{k}={v}"]
        args += ["bash --norc --noprofile"]
        self._tmux_f(conf, *args)
        self._files = {name: os.path.join(self._dir.name, name) for name in ("before", "after", "status")}

    # -- tmux itself

    def _tmux_f(self, conf, *args):
        return subprocess.run(["tmux", "-u", "-S", self.socket, "-f", conf, *args],
                              check=True, capture_output=True, text=True).stdout

    def tmux(self, *args):
        return subprocess.run(["tmux", "-u", "-S", self.socket, *args],
                              check=True, capture_output=True, text=True).stdout

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)
        self._dir.cleanup()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- running a program

    def start(self, command, cwd=None):
        """Types into the pane's shell a line that runs `command` (a shell
        command line) between two `stty -g` and records its exit status. It
        runs in a script of its own, so that the status is recorded even when
        the program ends by a signal (an interactive shell would abandon the
        rest of its line)."""
        for path in self._files.values():
            if os.path.exists(path):
                os.remove(path)
        f = {k: shlex.quote(v) for k, v in self._files.items()}
        script = os.path.join(self._dir.name, "run.sh")
        with open(script, "w") as out:
            if cwd:
                out.write(f"cd {shlex.quote(cwd)} || exit 99\n")
            out.write("ulimit -c 0\n")  # no core files from the crash tests
            out.write(f"stty -g > {f['before']}\n{command}\necho $? > {f['status']}.tmp\n"
                      f"stty -g > {f['after']}\nmv {f['status']}.tmp {f['status']}\n")
        self.wait_for(self._shell_ready, "the shell's prompt")
        self.shell(f"sh {shlex.quote(script)}")
        self.wait_for(lambda: os.path.exists(self._files["before"]), "the program to start")

    def shell(self, line):
        """Types `line` and Enter into the pane's shell."""
        self.tmux("send-keys", "-l", line)
        self.tmux("send-keys", "Enter")

    def _shell_ready(self):
        return self.text().strip() != ""

    def wait_exit(self, timeout=None):
        """The program's exit status once the shell has it."""
        self.wait_for(lambda: os.path.exists(self._files["status"]), "the program to end", timeout)
        with open(self._files["status"]) as f:
            return int(f.read().strip())

    def stty_before(self):
        with open(self._files["before"]) as f:
            return f.read().strip()

    def stty_after(self):
        with open(self._files["after"]) as f:
            return f.read().strip()

    def program_pid(self):
        """The pid of the running program: the last of the pane shell's
        descendants (under the script that start() runs)."""
        pid = int(self.tmux("display", "-p", "#{pane_pid}").strip())
        deadline = time.monotonic() + self.timeout
        while time.monotonic() < deadline:
            chain = [pid]
            while True:
                children = self._children(chain[-1])
                if not children:
                    break
                chain.append(min(children))
            if len(chain) >= 3:  # shell, script, program
                return chain[-1]
            time.sleep(0.02)
        raise AssertionError("no program running in the pane")

    @staticmethod
    def _children(parent):
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == parent:
                found.append(int(entry))
        return found

    def signal(self, sig=_signal.SIGTERM):
        os.kill(self.program_pid(), sig)

    # -- keys

    def send_keys(self, *keys):
        """tmux key names: "Enter", "Up", "F1", "C-c", "M-x", "a" ..."""
        self.tmux("send-keys", *keys)

    def wait_keys_read(self):
        """Until the program has read every key typed so far: the pane's
        terminal holds no input. The tmux command that names the terminal
        comes after the server has passed on the keys sent before it."""
        tty = self.tmux("display", "-p", "#{pane_tty}").strip()
        fd = os.open(tty, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            def waiting():
                return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0]
            self.wait_for(lambda: waiting() == 0, "the program to read the keys typed")
        finally:
            os.close(fd)

    def send_text(self, text):
        self.tmux("send-keys", "-l", text)

    def send_bytes(self, data):
        """Raw bytes, as a terminal would send them."""
        self.tmux("send-keys", "-H", *[f"{b:02x}" for b in data])

    # -- the screen

    def screen(self):
        """The visible screen as rows of Cells."""
        out = self.tmux("capture-pane", "-p", "-e", "-N")
        return parse_capture(out, self.width)[: self.height]

    def text(self, history=False):
        """The screen's characters; with `history`, the lines scrolled off above it too."""
        return self.tmux("capture-pane", "-p", *(["-S", "-"] if history else []))

    def text_row(self, row):
        return "".join(c.char for c in self.screen()[row])

    def cursor(self):
        """(column, row, visible), 0-based."""
        x, y, flag = self.tmux("display", "-p", "#{cursor_x} #{cursor_y} #{cursor_flag}").split()
        return int(x), int(y), flag == "1"

    def cursor_visible(self):
        return self.cursor()[2]

    def wait_for(self, predicate, what, timeout=None):
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            if predicate():
                return
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {what}; the screen:\n{self.text()}")
            time.sleep(0.02)

    def wait_for_text(self, text, timeout=None):
        self.wait_for(lambda: text in self.text(), repr(text), timeout)


class TmuxTestCase(unittest.TestCase):
    """A test case with a fresh 80x25 tmux (`self.t`) and a temporary
    directory (`self.tmp`, with `self.path(name)` inside it) for each test."""

    def setUp(self):
        self.t = Tmux(80, 25)
        self.tmp = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.t.close()
        self.tmp.cleanup()

    def path(self, name):
        return os.path.join(self.tmp.name, name)
