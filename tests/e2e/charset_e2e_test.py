"""The generator on a terminal that is not UTF-8: the test plays the terminal
on a pseudo-terminal of its own, answers the start's queries as an 8-bit
(Latin-1) terminal answers them, types the form in Latin-1 and reads what the
generator sent it and wrote.

    python3 tests/e2e/charset_e2e_test.py BUILD/gen/zelkgen2
"""

import os
import select
import subprocess
import sys
import tempfile
import time
import unittest

GENERATOR = None
PROBE_ROW = 2  # the row the UTF-8 test writes its two-byte character on
ANSWERS = [b"Ren\xe9", b"Ada Tillman", b"ANSi", b"The Rusty Anchor", b"555-0199", b"email me"]  # Latin-1


def holds_utf8_sequence(data):
    """True when `data` holds a well-formed UTF-8 sequence of two or more bytes."""
    for i, b in enumerate(data):
        if b < 0xC2 or b > 0xF4:
            continue
        length = 2 if b < 0xE0 else 3 if b < 0xF0 else 4
        tail = data[i + 1:i + length]
        if len(tail) == length - 1 and all(0x80 <= t < 0xC0 for t in tail):
            try:
                data[i:i + length].decode("utf-8")
                return True
            except UnicodeDecodeError:
                pass
    return False


class EightBitTerminal(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.master = None
        self.proc = None
        self.out = b""

    def start(self, lang):
        """Starts the generator on a pseudo-terminal of the test's, with `lang` as LANG."""
        self.master, slave = os.openpty()
        env = {k: v for k, v in os.environ.items() if k not in ("TMUX", "STY", "LC_ALL", "LC_CTYPE", "LANG")}
        env.update(TERM="xterm", LANG=lang)
        self.proc = subprocess.Popen([GENERATOR, "-C", self.tmp.name], stdin=slave, stdout=slave, stderr=slave,
                                     env=env, start_new_session=True, close_fds=True)
        os.close(slave)

    def tearDown(self):
        if self.proc is None:
            self.tmp.cleanup()
            return
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        os.close(self.master)
        self.tmp.cleanup()

    def read_for(self, seconds, until=None):
        """Reads what the program sends for `seconds`, or until `until` is in it."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and (until is None or until not in self.out):
            ready, _, _ = select.select([self.master], [], [], 0.05)
            if ready:
                try:
                    data = os.read(self.master, 65536)
                except OSError:
                    return
                if not data:
                    return
                self.out += data

    def type(self, data):
        os.write(self.master, data)

    def fill_the_form(self, answers):
        """The two pauses' keys, each seen at the end of its pause's cycle,
        then, once the form is there, `answers` typed one by one; waits for
        the end."""
        self.read_for(1.5)
        self.type(b" ")
        self.read_for(30, until=b"Coded")
        self.type(b" ")
        self.read_for(30, until=b"Upload")
        self.assertIn(b"Upload", self.out, "the form")
        self.typing_from = len(self.out)
        for answer in answers:
            self.type(answer + b"\r")
            self.read_for(0.3)
        deadline = time.monotonic() + 60
        while self.proc.poll() is None and time.monotonic() < deadline:
            self.read_for(0.2)
        self.read_for(0.5)
        self.assertEqual(self.proc.returncode, 1)

    def application(self):
        with open(os.path.join(self.tmp.name, "ZELK.APP"), "rb") as f:
            return f.read()

    def test_the_form_in_latin1_with_lines_from_the_line_drawing_set(self):
        self.start("C")
        # The queries end with the device attributes; an 8-bit terminal moved
        # two columns for the two-byte character.
        self.read_for(60, until=b"\x1b[c")
        self.assertIn(b"\x1b[c", self.out, "the terminal was never asked")
        self.type(b"\x1b[%d;3R\x1b[?62;22c" % PROBE_ROW)
        probe_end = len(self.out)
        self.fill_the_form(ANSWERS)

        sent = self.out[probe_end:]
        self.assertFalse(holds_utf8_sequence(sent), "a UTF-8 sequence went to an 8-bit terminal")
        self.assertIn(b"\x1b(0", sent, "no line drawing set for the screens' lines")
        self.assertIn(b"\x1b(B", sent)
        self.assertIn(b"Ren\xe9", sent, "the typed answer echoed in Latin-1")
        self.assertIn(b"Name:  Ren\x82\r\n", self.application(), "Latin-1 E9h is code page 437's 82h")

    def typed_with_no_answer(self, lang):
        """The form typed in Latin-1 to a terminal that answers nothing, with
        `lang` as LANG: é, £ and ½, and a byte that is no character (85h, a C1
        control code) in the second answer; returns what was sent while the
        answers were typed."""
        self.start(lang)
        self.read_for(60, until=b"\x1b[c")
        self.assertIn(b"\x1b[c", self.out, "the terminal was never asked")
        answers = list(ANSWERS)
        answers[0] = b"Ren\xe9 \xa3\xbd"
        answers[1] = b"Ada\x85"
        self.fill_the_form(answers)
        return self.out[self.typing_from:]

    def assert_kept_and_refused(self, sent):
        application = self.application()
        self.assertIn(b"Ren\x82 \x9c\xab\r\n", application, "é, £ and ½ are code page 437's 82h, 9Ch, ABh")
        self.assertIn(b"Ada\r\n", application, "the byte that is no character is not kept")
        self.assertEqual(sent.count(b"\x07"), 1, "one beep, for the byte refused")

    def test_a_latin1_locale_not_installed_is_read_as_its_name_says(self):
        sent = self.typed_with_no_answer("xx_YY.ISO-8859-1")
        self.assert_kept_and_refused(sent)
        after_the_queries = self.out[self.out.index(b"\x1b[c") + 3:]
        self.assertFalse(holds_utf8_sequence(after_the_queries), "a UTF-8 sequence went to a Latin-1 terminal")

    def test_a_locale_not_installed_whose_name_tells_no_set_reads_stray_bytes_as_latin1(self):
        self.assert_kept_and_refused(self.typed_with_no_answer("xx_YY"))

if __name__ == "__main__":
    GENERATOR = sys.argv.pop(1)
    unittest.main()
