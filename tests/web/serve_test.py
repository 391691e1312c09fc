"""web/serve.py as a visitor's browser and a hostile one meet it: ordinary
files as they are, and nothing else: no file outside the folder through a
link, no listing, no traceback for a bad path, no idle connection held for
ever, no word of the Python behind it, no start on a folder that is not
there.

    python3 tests/web/serve_test.py
"""

import http.client
import os
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

SERVE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web", "serve.py")


class Served(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        site = cls.site = os.path.join(cls.tmp.name, "site")
        os.makedirs(os.path.join(site, "pages"))
        os.makedirs(os.path.join(site, "empty"))
        cls.files = {"index.html": b"<p>zELK</p>", "zelkview.wasm": b"\0asm\1\0\0\0", "pages/index.html": b"pages"}
        for name, data in cls.files.items():
            with open(os.path.join(site, name), "wb") as f:
                f.write(data)
        with open(os.path.join(cls.tmp.name, "secret.txt"), "wb") as f:
            f.write(b"not for the web")
        os.symlink("/etc/passwd", os.path.join(site, "leak.txt"))
        os.symlink("/", os.path.join(site, "sub"))
        os.symlink(os.path.join(cls.tmp.name, "secret.txt"), os.path.join(site, "beside.txt"))
        os.symlink("zelkview.wasm", os.path.join(site, "same.wasm"))  # inside the folder: served
        os.mkfifo(os.path.join(site, "fifo.ans"))
        cls.server = subprocess.Popen([sys.executable, SERVE, site, "--port", "0", "--idle", "1"],
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = cls.server.stdout.readline()
        cls.port = int(line.split("http://127.0.0.1:")[1].split("/")[0])

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait(timeout=10)
        cls.server.stdout.close()
        cls.server.stderr.close()
        cls.tmp.cleanup()

    def get(self, path):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        try:
            conn.request("GET", path)
            r = conn.getresponse()
            return r.status, dict(r.getheaders()), r.read()
        finally:
            conn.close()

    def test_ordinary_files_as_they_are(self):
        for path, name, ctype in (("/", "index.html", "text/html"), ("/zelkview.wasm", "zelkview.wasm", "application/wasm"),
                                  ("/pages/", "pages/index.html", "text/html"), ("/same.wasm", "zelkview.wasm", "application/wasm")):
            status, headers, body = self.get(path)
            self.assertEqual((status, body), (200, self.files[name]), path)
            self.assertEqual(headers["Content-type"], ctype, path)
        status, headers, _ = self.get("/pages")
        self.assertEqual((status, headers["Location"]), (301, "/pages/"))

    def test_nothing_else_is_served(self):
        for path in ("/leak.txt", "/sub/etc/passwd", "/beside.txt", "/empty/", "/fifo.ans", "/missing.html",
                     "/../secret.txt", "/%2e%2e/secret.txt"):
            status, _, body = self.get(path)
            self.assertEqual(status, 404, path)
            self.assertNotIn(b"root:", body, path)
            self.assertNotIn(b"not for the web", body, path)

    def test_a_nul_in_the_path_is_a_bad_request(self):
        for path in ("/%00", "/index.html%00.txt"):
            self.assertEqual(self.get(path)[0], 400, path)
        self.assertEqual(self.get("/")[0], 200, "the server goes on")

    def test_the_server_names_no_python(self):
        for path in ("/", "/missing", "/%00"):
            status, headers, body = self.get(path)
            self.assertNotIn("Python", headers["Server"], path)
            self.assertNotIn(b"Python", body, path)

    def test_an_idle_connection_is_closed(self):
        with socket.create_connection(("127.0.0.1", self.port), timeout=30) as s:
            started = time.monotonic()
            self.assertEqual(s.recv(1), b"", "closed by the server, not held open")
            self.assertLess(time.monotonic() - started, 30)
        self.assertEqual(self.get("/")[0], 200)


class VisitorGoesAway(unittest.TestCase):
    def test_a_download_broken_off_is_no_traceback(self):
        # A page that refuses a zip too large drops the download part way:
        # the visitor's browser resets the connection under the server.
        with tempfile.TemporaryDirectory() as site, tempfile.TemporaryFile("w+") as said:
            with open(os.path.join(site, "huge.zip"), "wb") as f:
                f.write(b"\0" * (32 << 20))
            server = subprocess.Popen([sys.executable, SERVE, site, "--port", "0"], stdout=subprocess.PIPE,
                                      stderr=said, text=True)
            try:
                port = int(server.stdout.readline().split("http://127.0.0.1:")[1].split("/")[0])
                for _ in range(3):
                    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
                        s.sendall(b"GET /huge.zip HTTP/1.1\r\nHost: x\r\n\r\n")
                        s.recv(4096)
                        # Closed with data unread and no linger: a reset, as a browser's abort.
                        s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
                conn.request("GET", "/missing")
                self.assertEqual(conn.getresponse().status, 404, "the server goes on")
                conn.close()
                time.sleep(0.5)  # the threads that were sending see the reset
            finally:
                server.terminate()
                server.wait(timeout=10)
                server.stdout.close()
            said.seek(0)
            self.assertEqual(said.read(), "")


class Refused(unittest.TestCase):
    def test_a_folder_that_is_not_there(self):
        with tempfile.TemporaryDirectory() as d:
            missing = os.path.join(d, "site")
            r = subprocess.run([sys.executable, SERVE, missing, "--port", "0"], capture_output=True, text=True,
                               timeout=30)
        self.assertEqual(r.returncode, 2)
        self.assertEqual(r.stdout, "")
        self.assertEqual(r.stderr.splitlines(), [f"serve.py: no folder {missing} to serve: No such file or directory"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
