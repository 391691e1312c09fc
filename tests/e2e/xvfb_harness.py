"""End-to-end harness for the window display: a virtual X display of its own
(Xvfb), the program's window found and captured pixel for pixel, keys typed
through the X server as a keyboard types them (xdotool), the window closed as
a desktop closes it, and PNG files read for comparison (standard library only).
"""

import ctypes
import os
import struct
import subprocess
import time
import zlib

SCREEN = "1600x1000x24"  # room for the picture at twice its size


class Xvfb:
    """An X server on a free display number, for the life of a test. It does
    not reset when its last client leaves, which would refuse a program that
    connects just then."""

    def __init__(self, extensions=()):
        read_end, write_end = os.pipe()
        enabled = [arg for name in extensions for arg in ("+extension", name)]
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN, "-nolisten", "tcp", "-noreset", *enabled],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            self.proc.kill()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("WAYLAND_DISPLAY", None)

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True,
                              timeout=10).stdout

    def find_window(self, pid, timeout=15.0):
        """The id of the mapped window that process `pid` shows, once it is there."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ids = self.xdotool("search", "--onlyvisible", "--pid", str(pid)).split()
            if ids:
                return ids[-1]
            time.sleep(0.01)
        unmapped = self.xdotool("search", "--pid", str(pid)).split()
        raise AssertionError(f"no window of process {pid} within {timeout} s (unmapped ones: {unmapped})")

    def geometry(self, wid):
        out = self.xdotool("getwindowgeometry", "--shell", wid)
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def name(self, wid):
        return self.xdotool("getwindowname", wid).strip()

    def capture(self, wid):
        """The window's pixels now: (width, height, RGB bytes)."""
        width, height = self.geometry(wid)
        rgb = subprocess.run(["import", "-window", wid, "-depth", "8", "rgb:-"], env=self.env,
                             capture_output=True, timeout=10).stdout
        if len(rgb) != width * height * 3:
            raise AssertionError(f"capture of {len(rgb)} bytes for {width}x{height}")
        return width, height, rgb

    def pixel(self, wid, x, y):
        """The colour of the window's pixel at (x, y) now: (r, g, b)."""
        rgb = subprocess.run(["import", "-window", wid, "-crop", f"1x1+{x}+{y}", "-depth", "8", "rgb:-"],
                             env=self.env, capture_output=True, timeout=10).stdout
        if len(rgb) != 3:
            raise AssertionError(f"capture of {len(rgb)} bytes for one pixel")
        return rgb[0], rgb[1], rgb[2]

    def capture_screen(self, width, height):
        """The screen's top-left width x height pixels now: (width, height, RGB bytes)."""
        rgb = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+0+0", "-depth", "8", "rgb:-"],
                             env=self.env, capture_output=True, timeout=30).stdout
        if len(rgb) != width * height * 3:
            raise AssertionError(f"capture of {len(rgb)} bytes for {width}x{height}")
        return width, height, rgb

    def keys(self, wid, *names):
        """Keys typed on the keyboard while the window has the focus."""
        self.xdotool("windowfocus", "--sync", wid)
        self.xdotool("key", "--delay", "30", *names)

    def type(self, wid, text):
        self.xdotool("windowfocus", "--sync", wid)
        self.xdotool("type", "--delay", "20", text)

    def resize(self, wid, width, height):
        self.xdotool("windowsize", "--sync", wid, str(width), str(height))

    def reparented(self, wid):
        """Whether a window manager has taken the window into a frame of its own."""
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        display = x.XOpenDisplay(self.display.encode())
        try:
            root, parent, children, count = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p(), ctypes.c_uint()
            if not x.XQueryTree(display, int(wid), ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                                ctypes.byref(count)):
                return False
            if children:
                x.XFree(children)
            return parent.value != root.value
        finally:
            x.XCloseDisplay(display)

    def close(self, wid):
        """Asks the window to close, as a desktop's close button does
        (WM_DELETE_WINDOW), through Xlib."""
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                        ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                        ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]  # XEvent is 24 longs

        display = x.XOpenDisplay(self.display.encode())
        if not display:
            raise AssertionError("cannot open " + self.display)
        try:
            event = ClientMessage()
            event.type = 33  # ClientMessage
            event.window = int(wid)
            event.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
            event.format = 32
            event.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
            event.data[1] = 0  # CurrentTime
            x.XSendEvent(display, int(wid), 0, 0, ctypes.byref(event))
            x.XFlush(display)
        finally:
            x.XCloseDisplay(display)


def read_png(path):
    """A PNG file's pixels: (width, height, RGB bytes). Non-interlaced, 8-bit
    RGB or RGBA, or a palette of 1 to 8 bits: what the snaps and most tools
    write."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG file")
    pos, idat, palette = 8, b"", b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
    if interlace or colour not in (2, 3, 6) or (colour != 3 and depth != 8):
        raise ValueError(f"{path}: colour type {colour}, depth {depth}, interlace {interlace} not read here")
    channels = {2: 3, 3: 1, 6: 4}[colour]
    bits = depth * channels
    stride = (width * bits + 7) // 8
    step = max(1, bits // 8)
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(line))
        previous = line
    out = bytearray()
    for line in rows:
        if colour == 3:
            per_byte = 8 // depth
            for x in range(width):
                byte = line[x // per_byte]
                index = (byte >> (8 - depth * (x % per_byte + 1))) & ((1 << depth) - 1)
                out += palette[index * 3:index * 3 + 3]
        elif colour == 2:
            out += line
        else:
            for x in range(width):
                out += line[x * 4:x * 4 + 3]
    return width, height, bytes(out)


def scale(image, factor):
    """The picture at a whole factor, each pixel a factor x factor block."""
    width, height, rgb = image
    out = bytearray()
    for y in range(height):
        row = rgb[y * width * 3:(y + 1) * width * 3]
        wide = b"".join(row[x * 3:x * 3 + 3] * factor for x in range(width))
        out += wide * factor
    return width * factor, height * factor, bytes(out)


def crop_rows(image, first, last):
    """Rows first..last-1 of the picture."""
    width, _, rgb = image
    return width, last - first, rgb[first * width * 3:last * width * 3]


def differing_pixels(a, b):
    if a[:2] != b[:2]:
        raise AssertionError(f"sizes differ: {a[:2]} and {b[:2]}")
    pa, pb = a[2], b[2]
    return sum(1 for i in range(0, len(pa), 3) if pa[i:i + 3] != pb[i:i + 3])
