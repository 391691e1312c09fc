"""Serves a folder of static files on 127.0.0.1 until stopped, with .wasm
sent as application/wasm (which WebAssembly's streaming compile insists on).

    python3 web/serve.py FOLDER [--port N] [--idle SECONDS]

Port 0 takes a free port; the first line printed names the address. Only
regular files inside FOLDER are served, where links lead too: a link out of
it, a folder without index.html, a device or a FIFO is "not found". A
connection idle for SECONDS (30 unless given) is closed.
"""

import argparse
import email.utils
import errno
import functools
import http.server
import os
import stat
import sys
import urllib.parse
from http import HTTPStatus


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
    }
    server_version = "serve.py"
    timeout = 30  # seconds a connection may stay idle, set from --idle

    def version_string(self):
        return self.server_version  # nothing of the Python behind it

    def log_message(self, format, *args):
        pass  # quiet: the page is the interesting part

    def file_for(self, url_path):
        """The regular file inside the folder that `url_path` names (a
        folder's index.html), resolved through links; None when there is none."""
        path = self.translate_path(url_path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        root = os.path.realpath(self.directory)
        real = os.path.realpath(path)
        if os.path.commonpath([root, real]) != root:
            return None
        try:
            return real if stat.S_ISREG(os.stat(real).st_mode) else None
        except OSError:
            return None

    def send_head(self):
        url_path = urllib.parse.urlsplit(self.path).path
        if "\0" in urllib.parse.unquote(url_path):
            self.send_error(HTTPStatus.BAD_REQUEST, "Bad request")
            return None
        if os.path.isdir(self.translate_path(self.path)) and not url_path.endswith("/"):
            return super().send_head()  # the redirect to the folder's own address
        real = self.file_for(self.path)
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
            self.send_response(HTTPStatus.OK)
            self.send_header("Content-type", self.guess_type(real))
            self.send_header("Content-Length", str(st.st_size))
            self.send_header("Last-Modified", email.utils.formatdate(st.st_mtime, usegmt=True))
            self.end_headers()
            return f
        except OSError:
            f.close()
            self.send_error(HTTPStatus.NOT_FOUND, "File not found")
            return None

    def list_directory(self, path):
        self.send_error(HTTPStatus.NOT_FOUND, "File not found")  # never a listing
        return None


class Server(http.server.ThreadingHTTPServer):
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
