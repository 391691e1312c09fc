"""web/serve.py as a visitor's browser and a hostile one meet it: ordinary
files as they are, and nothing else: no file outside the folder through a
link, no listing, no traceback for a bad path, no idle connection held for
ever, no word of the Python behind it, no start on a folder that is not
there; compressed where the browser takes it, and 304 for the copy it holds.

    python3 tests/web/serve_test.py
"""

import email.utils
import gzip
import http.client
import os
import socket
import struct
import subprocess
import sys
import tempfile
import threading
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
        cls.files = {"index.html": b"<p>zELK</p>" * 20, "zelkview.wasm": b"\0asm\1\0\0\0" * 40, "pages/index.html": b"pages",
                     "script.js": b"var x = 1; // some script\n" * 100, "style.css": b"p { color: #aaa; }\n" * 20}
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
        # Names as they are on disk: UTF-8, and Latin-1 as an old pack's.
        cls.named = {"/%C3%A9t%C3%A9.zip": b"\xc3\xa9t\xc3\xa9.zip", "/caf%E9.zip": b"caf\xe9.zip"}
        for on_disk in cls.named.values():
            with open(os.path.join(os.fsencode(site), on_disk), "wb") as f:
                f.write(on_disk)
        # What is hidden: a repository's files, a dotfile, one reached by a link.
        os.makedirs(os.path.join(site, ".git"))
        for name in (".git/config", ".env", "pages/.draft.html", ".git/index.html"):
            with open(os.path.join(site, name), "wb") as f:
                f.write(b"hidden")
        os.symlink(".env", os.path.join(site, "env.txt"))
        cls.said = tempfile.TemporaryFile("w+")
        cls.server = subprocess.Popen([sys.executable, SERVE, site, "--port", "0", "--idle", "1"],
                                      stdout=subprocess.PIPE, stderr=cls.said, text=True)
        line = cls.server.stdout.readline()
        cls.port = int(line.split("http://127.0.0.1:")[1].split("/")[0])

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait(timeout=10)
        cls.server.stdout.close()
        cls.said.close()
        cls.tmp.cleanup()

    def get(self, path, headers=None, method="GET"):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        try:
            conn.request(method, path, headers=headers or {})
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

    def test_compressed_where_the_browser_takes_it(self):
        # Text and WebAssembly gzipped for a browser that says gzip (with any
        # weight above 0, or "*"); as they are for one that does not, and a
        # zip always as it is.
        page = "/script.js"
        cases = (("gzip, deflate, br", page, True), ("br;q=1.0, gzip;q=0.5", page, True), ("*", page, True),
                 ("gzip;q=0", page, False), ("identity", page, False), (None, page, False),
                 ("gzip", "/zelkview.wasm", True), ("gzip", "/", True), ("gzip", "/style.css", True),
                 ("gzip", "/caf%E9.zip", False))
        for accept, path, packed in cases:
            status, headers, body = self.get(path, {"Accept-Encoding": accept} if accept else {})
            want = self.files.get(path.lstrip("/") or "index.html", self.named.get(path))
            self.assertEqual(status, 200, (accept, path))
            self.assertEqual(headers.get("Content-Encoding"), "gzip" if packed else None, (accept, path))
            self.assertEqual(gzip.decompress(body) if packed else body, want, (accept, path))
            self.assertEqual(int(headers["Content-Length"]), len(body), (accept, path))
        # HEAD tells the same length as GET, and sends no body.
        _, got, _ = self.get(page, {"Accept-Encoding": "gzip"})
        _, head, body = self.get(page, {"Accept-Encoding": "gzip"}, method="HEAD")
        self.assertEqual((head["Content-Length"], head["Content-Encoding"], body), (got["Content-Length"], "gzip", b""))
        self.assertEqual(got["Vary"], "Accept-Encoding")
        self.assertLess(len(self.get(page, {"Accept-Encoding": "gzip"})[2]), len(self.files["script.js"]) // 4)

    def test_the_copy_the_browser_holds_is_not_sent_again(self):
        for accept in ("gzip", None):
            given = {"Accept-Encoding": accept} if accept else {}
            status, headers, _ = self.get("/script.js", given)
            self.assertEqual(headers["Cache-Control"], "no-cache")
            tag, modified = headers["ETag"], headers["Last-Modified"]
            later = email.utils.formatdate(time.time() + 3600, usegmt=True)
            earlier = email.utils.formatdate(0, usegmt=True)
            for asked, want in (({"If-None-Match": tag}, 304), ({"If-None-Match": f'"x", W/{tag}'}, 304),
                                ({"If-None-Match": "*"}, 304), ({"If-None-Match": '"other"'}, 200),
                                ({"If-Modified-Since": modified}, 304), ({"If-Modified-Since": later}, 304),
                                ({"If-Modified-Since": earlier}, 200), ({"If-Modified-Since": "yesterday"}, 200),
                                # If-None-Match decides when both are there.
                                ({"If-None-Match": '"other"', "If-Modified-Since": later}, 200)):
                status, headers, body = self.get("/script.js", {**given, **asked})
                self.assertEqual(status, want, (accept, asked))
                if want == 304:
                    self.assertEqual((body, headers["ETag"]), (b"", tag), (accept, asked))
        # Each coding has its own tag: a cache never takes one for the other.
        plain = self.get("/script.js")[1]["ETag"]
        packed = self.get("/script.js", {"Accept-Encoding": "gzip"})[1]["ETag"]
        self.assertNotEqual(plain, packed)
        self.assertEqual(self.get("/script.js", {"If-None-Match": packed})[0], 200)

    def test_nothing_else_is_served(self):
        for path in ("/leak.txt", "/sub/etc/passwd", "/beside.txt", "/empty/", "/fifo.ans", "/missing.html",
                     "/../secret.txt", "/%2e%2e/secret.txt"):
            status, _, body = self.get(path)
            self.assertEqual(status, 404, path)
            self.assertNotIn(b"root:", body, path)
            self.assertNotIn(b"not for the web", body, path)

    def test_a_path_that_is_no_name_is_a_bad_request(self):
        # A NUL, a UTF-16 surrogate, an overlong "/" or "." , a code past U+10FFFF.
        for path in ("/%00", "/index.html%00.txt", "/%ed%a0%80", "/a%ed%bf%bfb.zip", "/%c0%af..%c0%afsecret.txt",
                     "/%e0%80%ae%e0%80%ae/secret.txt", "/%f4%90%80%80"):
            self.assertEqual(self.get(path)[0], 400, path)
        self.assertEqual(self.get("/")[0], 200, "the server goes on")
        self.said.seek(0)
        self.assertEqual(self.said.read(), "", "no traceback")

    def test_names_by_their_bytes_utf8_or_not(self):
        for path, on_disk in self.named.items():
            status, headers, body = self.get(path)
            self.assertEqual((status, body), (200, on_disk), path)
            self.assertEqual(headers["Content-type"], "application/zip", path)

    def test_not_served_is_404_alike_whatever_is_there(self):
        # Hidden files and folders, a folder without index.html (not even a
        # redirect to its slash), a missing name: the same answer, so that
        # none tells what is there.
        answers = set()
        for path in ("/.git/config", "/.git/", "/.git", "/.git/index.html", "/.env", "/env.txt", "/pages/.draft.html",
                     "/%2egit/config", "/empty", "/empty/", "/missing.html", "/missing/"):
            status, headers, body = self.get(path)
            self.assertEqual(status, 404, path)
            answers.add((body, headers.get("Content-type"), headers.get("Location")))
        self.assertEqual(len(answers), 1, answers)

    def test_a_burst_of_connects_waits_in_the_listen_queue(self):
        # 200 visitors at once: every connect taken at its first SYN (a full
        # listen queue drops it, and the kernel sends it again a second
        # later), every request answered.
        results = []

        def visit():
            with socket.create_connection(("127.0.0.1", self.port), timeout=30) as s:
                info = s.getsockopt(socket.IPPROTO_TCP, socket.TCP_INFO, 104)
                s.sendall(b"GET / HTTP/1.0\r\n\r\n")
                answer = b""
                while chunk := s.recv(4096):
                    answer += chunk
            retransmitted = struct.unpack_from("I", info, 100)[0]  # tcp_info's tcpi_total_retrans
            results.append((retransmitted, answer.split(b"\r\n")[0]))

        threads = [threading.Thread(target=visit) for _ in range(200)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(results, [(0, b"HTTP/1.0 200 OK")] * 200)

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
