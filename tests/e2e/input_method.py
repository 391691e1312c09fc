"""A real input method for the window's tests: a D-Bus session bus and
IBus's daemon of the test's own, on its virtual desktop, with an engine of
ours that composes what is typed.

The engine takes letters into a composition, as the input methods of many
languages do, turning some vowels into accented ones (TABLE), and commits it
when another character is typed, that character with it (as a space or a
comma ends a word), or, by itself, PAUSE_MS after the last letter: then the
text comes on the input method's bus alone, with nothing on the window's X
connection. Other keys (Enter, the arrows) commit what is composed and go on
to the program.

    with InputMethod(x.env, portal=True) as im:
        start the program with im.env
        ...
        im.wait_for_commit()   # the text it committed last

With portal=False the session bus offers no IBus portal, so that SDL talks to
IBus on IBus's own bus instead. Run as a script (by Debian's python3, which
has the GObject bindings), this file is the engine.
"""

import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

TABLE = str.maketrans("aeiou", "\u00e0\u00e9\u00ee\u00f6\u00fc")
PAUSE_MS = 300
ENGINE = "zelk-composing"
# The interpreter with GObject's bindings for IBus (python3-gi, gir1.2-ibus-1.0).
ENGINE_PYTHON = "/usr/bin/python3"

# A session bus that starts no service of its own: no IBus portal.
BARE_SESSION_BUS = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def missing():
    """What this machine lacks to run the input method, or None."""
    for program in ("dbus-daemon", "ibus-daemon"):
        if shutil.which(program) is None:
            return program + " is not installed"
    found = subprocess.run([ENGINE_PYTHON, "-c", "import gi; gi.require_version('IBus', '1.0')"],
                           capture_output=True) if os.path.exists(ENGINE_PYTHON) else None
    if found is None or found.returncode != 0:
        return f"{ENGINE_PYTHON} has no GObject bindings for IBus"
    return None


class InputMethod:
    def __init__(self, desktop_env, portal=True, timeout=20.0):
        self.timeout = timeout
        self.tmp = tempfile.TemporaryDirectory(prefix="zelk-ibus-")
        self.procs = []
        home = self.tmp.name
        env = dict(desktop_env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_RUNTIME_DIR=home)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        try:
            bus_args = ["--session"]
            if not portal:
                config = os.path.join(home, "session.conf")
                with open(config, "w") as f:
                    f.write(BARE_SESSION_BUS)
                bus_args = [f"--config-file={config}"]
            bus = self._start(["dbus-daemon", *bus_args, "--nofork", "--print-address"], env, stdout=subprocess.PIPE)
            env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
            self._start(["ibus-daemon", "--panel=disable", "--config=/usr/libexec/ibus-memconf", "--replace"], env)
            self.lines = queue.Queue()
            engine = self._start([ENGINE_PYTHON, os.path.abspath(__file__)], env, stdout=subprocess.PIPE)
            threading.Thread(target=self._read, args=(engine.stdout,), daemon=True).start()
            self._expect("ready")
        except BaseException:
            self.close()
            raise
        # What a program is started with: IBus asked for, as a desktop does.
        self.env = dict(env, XMODIFIERS="@im=ibus")

    def _start(self, args, env, stdout=subprocess.DEVNULL):
        p = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=stdout, stderr=subprocess.DEVNULL)
        self.procs.append(p)
        return p

    def _read(self, stream):
        for line in stream:
            self.lines.put(line.decode().rstrip("\n"))

    def _expect(self, word):
        deadline = time.monotonic() + self.timeout
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                raise AssertionError(f"the input method never said {word!r}")
            said, _, rest = line.partition(" ")
            if said == word:
                return rest

    def wait_for_commit(self):
        """The text the engine commits next (it may have already)."""
        return self._expect("committed")

    def close(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.kill()
            p.wait()
            if p.stdout:
                p.stdout.close()
        self.tmp.cleanup()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def run_engine():
    import gi
    gi.require_version("IBus", "1.0")
    from gi.repository import GLib, GObject, IBus

    class ComposingEngine(IBus.Engine):
        __gtype_name__ = "ZelkComposingEngine"

        def __init__(self):
            super().__init__()
            self.composed = ""
            self.timer = None

        def do_process_key_event(self, keyval, keycode, state):
            released = state & IBus.ModifierType.RELEASE_MASK
            ch = IBus.keyval_to_unicode(keyval)
            plain = not state & ~(IBus.ModifierType.RELEASE_MASK | IBus.ModifierType.SHIFT_MASK)
            if plain and ch.isascii() and ch.isalpha():
                if not released:
                    self.composed += ch.translate(TABLE)
                    if self.timer is not None:
                        GLib.source_remove(self.timer)
                    self.timer = GLib.timeout_add(PAUSE_MS, self.commit)
                return True
            if plain and ch.isprintable() and ch and self.composed:
                if not released:
                    self.composed += ch
                    self.commit()
                return True
            if not released:
                self.commit()
            return False

        def commit(self):
            if self.timer is not None:
                GLib.source_remove(self.timer)
                self.timer = None
            if self.composed:
                self.commit_text(IBus.Text.new_from_string(self.composed))
                print("committed", self.composed, flush=True)
                self.composed = ""
            return False

    IBus.init()
    bus = IBus.Bus()
    deadline = time.monotonic() + 10
    while not bus.is_connected():  # the daemon still starting
        if time.monotonic() > deadline:
            sys.exit("no IBus daemon")
        time.sleep(0.05)
        bus = IBus.Bus()
    factory = IBus.Factory.new(bus.get_connection())
    factory.add_engine(ENGINE, GObject.type_from_name("ZelkComposingEngine"))
    component = IBus.Component.new("org.zelk.Composing", "the tests' composing engine", "1", "MIT", "zelk", "", "",
                                   "zelk")
    component.add_engine(IBus.EngineDesc.new(ENGINE, "Composing", "composes what is typed", "en", "MIT", "zelk", "",
                                             "us"))
    bus.request_name("org.zelk.Composing", 0)
    bus.register_component(component)

    def engine_set(bus, result):
        bus.set_global_engine_async_finish(result)
        print("ready", flush=True)

    # From the main loop: the daemon asks this process's factory for the engine.
    GLib.idle_add(lambda: bus.set_global_engine_async(ENGINE, -1, None, engine_set) and False)
    GLib.MainLoop().run()


if __name__ == "__main__":
    run_engine()
