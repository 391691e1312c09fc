"""Serves a folder of static files on 127.0.0.1 until stopped, with .wasm
sent as application/wasm (which WebAssembly's streaming compile insists on).
Pages, scripts, styles, WebAssembly and data go gzip-compressed to a browser
that takes it; every file has an ETag and its time, a request that names the
copy the browser holds (If-None-Match, If-Modified-Since) is answered 304 Not
Modified, and Cache-Control has the browser ask again before it uses its copy
(the names do not change with the files, so a copy kept unasked could pair a
new page with an old program).

    python3 web/serve.py FOLDER [--port N] [--idle SECONDS]

Port 0 takes a free port; the first line printed names the address. Only
regular files inside FOLDER are served, where links lead too, by the bytes of
their names (UTF-8 or not): a link out of it, a hidden file or folder (".git"),
a folder without index.html, a device or a FIFO is "not found", each alike. A
path that is no name (a NUL, UTF-8 in disguise) is a bad request. A connection
idle for SECONDS (30 unless given) is closed.
"""

import argparse
import email.utils
import errno
import functools
import gzip
import io
import http.server
import os
import stat
import sys
import threading
import urllib.parse
from http import HTTPStatus


def hidden(parts):
    """True when a part of the name is hidden (".git", ".env"; ".." too):
    nothing of a dotfile or a dot folder is served."""
    return any(p.startswith(b".") for p in parts)


def is_a_name(name):
    """False for what no file is named: a NUL, or UTF-8 in disguise, a
    character's bytes in a form UTF-8 forbids (an overlong form, as C0 AF
    for "/"; a UTF-16 surrogate, as ED A0 80; a code past U+10FFFF), which
    only a broken or hostile encoder makes. Bytes that are no UTF-8 at all
    (a Latin-1 name) are a name: the file's own bytes."""
    if b"\0" in name:
        return False
    i = 0
    while i < len(name):
        lead = name[i]
        size = 2 if 0xC0 <= lead < 0xE0 else 3 if 0xE0 <= lead < 0xF0 else 4 if 0xF0 <= lead < 0xF8 else 1
        tail = name[i + 1:i + size]
        if size == 1 or len(tail) < size - 1 or any(b & 0xC0 != 0x80 for b in tail):
            i += 1
            continue
        code = lead & (0x7F >> size)
        for b in tail:
            code = code << 6 | b & 0x3F
        shortest = 0x80 if size == 2 else 0x800 if size == 3 else 0x10000
        if code < shortest or 0xD800 <= code <= 0xDFFF or code > 0x10FFFF:
            return False
        i += size
    return True


# What is worth compressing: text and WebAssembly (zip archives and
# pictures are compressed already).
COMPRESSED_TYPES = ("text/html", "text/css", "text/javascript", "application/wasm", "application/octet-stream",
                    "application/manifest+json", "application/json", "image/svg+xml")


def takes_gzip(accept_encoding):
    """True when an Accept-Encoding header lets gzip come: named (or "*")
    with a weight above 0."""
    for part in (accept_encoding or "").split(","):
        coding, _, params = part.strip().partition(";")
        if coding.strip().lower() not in ("gzip", "*"):
            continue
        weight = 1.0
        for param in params.split(";"):
            key, _, value = param.strip().partition("=")
            if key.strip().lower() == "q":
                try:
                    weight = float(value)
                except ValueError:
                    weight = 0.0
        return weight > 0
    return False


class Compressed:
    """Each file's gzip form, made once for each version of it (its size and
    time) and kept while that version is the one on disk."""

    def __init__(self):
        self.lock = threading.Lock()
        self.kept = {}

    def of(self, path, f, st):
        key = (st.st_size, st.st_mtime_ns, st.st_ino)
        with self.lock:
            got = self.kept.get(path)
        if got and got[0] == key:
            return got[1]
        packed = gzip.compress(f.read(), compresslevel=9, mtime=0)
        with self.lock:
            self.kept[path] = (key, packed)
        return packed


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".webmanifest": "application/manifest+json",
    }
    server_version = "serve.py"
    compressed = Compressed()
    timeout = 30  # seconds a connection may stay idle, set from --idle

    def version_string(self):
        return self.server_version  # nothing of the Python behind it

    def log_message(self, format, *args):
        pass  # quiet: the page is the interesting part

    def file_for(self, parts):
        """The regular file inside the folder that the name `parts` (bytes)
        names, resolved through links, a folder's being its index.html; None
        when there is none, or when the name or what it leads to is hidden."""
        root = os.path.realpath(os.fsencode(self.directory))
        path = os.path.join(root, *parts)
        if os.path.isdir(path):
            path = os.path.join(path, b"index.html")
        real = os.path.realpath(path)
        if os.path.commonpath([root, real]) != root or hidden(os.path.relpath(real, root).split(b"/")):
            return None
        try:
            return real if stat.S_ISREG(os.stat(real).st_mode) else None
        except OSError:
            return None

    def send_head(self):
        # The request line is read as Latin-1: its bytes as they came.
        raw = urllib.parse.urlsplit(self.path).path.encode("latin-1", "replace")
        name = urllib.parse.unquote_to_bytes(raw)
        if not is_a_name(name):
            self.send_error(HTTPStatus.BAD_REQUEST, "Bad request")
            return None
        parts = [p for p in name.split(b"/") if p not in (b"", b".")]
        real = None if hidden(parts) else self.file_for(parts)
        folder = os.path.isdir(os.path.join(os.fsencode(self.directory), *parts))
        if real is not None and folder and not name.endswith(b"/"):
            # A folder named without its slash: to its own address, so that
            # its page's links lead inside it.
            self.send_response(HTTPStatus.MOVED_PERMANENTLY)
            self.send_header("Location", urllib.parse.quote(name + b"/"))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return None
        try:
            f = open(real, "rb") if real is not None else None
        except OSError:
            f = None
        if f is None:
            self.send_error(HTTPStatus.NOT_FOUND, "File not found")
            return None
        try:
            st = os.fstat(f.fileno())
            if not stat.S_ISREG(st.st_mode):  # swapped for something else since
                raise OSError
            ctype = self.guess_type(os.fsdecode(real))
            packs = ctype.split(";")[0] in COMPRESSED_TYPES
            gz = packs and takes_gzip(self.headers.get("Accept-Encoding"))
            # The version's tag: the file's size and time, and its coding,
            # so that a cache never takes one coding for the other.
            tag = f'"{st.st_size:x}-{st.st_mtime_ns:x}{"-gz" if gz else ""}"'
            modified = email.utils.formatdate(st.st_mtime, usegmt=True)
            if self.holds(tag, st.st_mtime):
                f.close()
                self.send_response(HTTPStatus.NOT_MODIFIED)
                self.send_cache_headers(tag, modified, packs)
                self.end_headers()
                return None
            body = None
            if gz:
                body = self.compressed.of(real, f, st)
                f.close()
            self.send_response(HTTPStatus.OK)
            self.send_header("Content-type", ctype)
            self.send_header("Content-Length", str(len(body) if gz else st.st_size))
            if gz:
                self.send_header("Content-Encoding", "gzip")
            self.send_cache_headers(tag, modified, packs)
            self.end_headers()
            return io.BytesIO(body) if gz else f
        except OSError:
            f.close()
            self.send_error(HTTPStatus.NOT_FOUND, "File not found")
            return None

    def holds(self, tag, mtime):
        """True when the request names the version the browser holds: its
        tag among If-None-Match's (or "*"), else, without If-None-Match, an
        If-Modified-Since not before the file's time (to the second)."""
        match = self.headers.get("If-None-Match")
        if match is not None:
            tags = [t.strip().removeprefix("W/") for t in match.split(",")]
            return "*" in tags or tag in tags
        since = self.headers.get("If-Modified-Since")
        if since is None:
            return False
        try:
            when = email.utils.parsedate_to_datetime(since)
        except (TypeError, ValueError, IndexError, OverflowError):
            return False
        if when is None or when.tzinfo is None:
            return False
        return int(mtime) <= when.timestamp()

    def send_cache_headers(self, tag, modified, varies):
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", modified)
        self.send_header("Cache-Control", "no-cache")
        if varies:
            self.send_header("Vary", "Accept-Encoding")

    def list_directory(self, path):
        self.send_error(HTTPStatus.NOT_FOUND, "File not found")  # never a listing
        return None


class Server(http.server.ThreadingHTTPServer):
    # A page loads a dozen files at once, and a burst of visitors many
    # times that: connections wait in the listen queue, not for a retry.
    request_queue_size = 1024

    def handle_error(self, request, client_address):
        # A visitor who goes away mid-download (a page that refuses a large
        # zip, a closed tab) is no fault of the server's: nothing to report.
        if isinstance(sys.exc_info()[1], (ConnectionResetError, BrokenPipeError)):
            return
        super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--idle", type=float, default=30.0)
    args = parser.parse_args()
    if not os.path.isdir(args.folder):
        why = os.strerror(errno.ENOTDIR if os.path.exists(args.folder) else errno.ENOENT)
        print(f"serve.py: no folder {args.folder} to serve: {why}", file=sys.stderr)
        sys.exit(2)
    Handler.timeout = args.idle
    handler = functools.partial(Handler, directory=args.folder)
    try:
        server = Server(("127.0.0.1", args.port), handler)
    except OSError as e:
        sys.exit(f"serve.py: cannot serve on port {args.port}: {e.strerror}")
    print(f"Serving {args.folder} on http://127.0.0.1:{server.server_address[1]}/ (Ctrl-C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
