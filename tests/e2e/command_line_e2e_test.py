"""The built binaries' command line: --help and --version answered on standard
output, and a mistake told in one line on standard error with status 2 before
anything starts, on a real terminal (a pseudo-terminal).

    python3 tests/e2e/command_line_e2e_test.py BUILD/gen/zelkgen2 BUILD/view/zelkview VERSION BUILD/packaging
"""

import os
import re
import select
import subprocess
import sys
import tempfile
import zipfile
import unittest

BINARIES = {}
VERSION = None
MAN_PAGES = None


def run_on_a_terminal(program, *args, cwd=None, env=None):
    """Runs `program` with standard input and output on a new pseudo-terminal;
    returns (status, what it wrote on the terminal, its standard error)."""
    master, slave = os.openpty()
    try:
        with subprocess.Popen([program, *args], stdin=slave, stdout=slave, stderr=subprocess.PIPE, cwd=cwd,
                              env=env, close_fds=True) as proc:
            os.close(slave)
            slave = -1
            out = b""
            # A program that started would sit waiting for a key: the timeout
            # ends the read, and the test, instead of hanging.
            while True:
                ready, _, _ = select.select([master], [], [], 5.0)
                if not ready:
                    proc.kill()
                    break
                try:
                    data = os.read(master, 4096)
                except OSError:  # the terminal's other side closed: the program ended
                    break
                if not data:
                    break
                out += data
            err = proc.stderr.read()
            status = proc.wait(timeout=60)
        return status, out.decode("utf-8", "replace"), err.decode("utf-8", "replace")
    finally:
        os.close(master)
        if slave >= 0:
            os.close(slave)


class CommandLine(unittest.TestCase):
    def test_help_on_standard_output_with_status_0(self):
        for name, program in BINARIES.items():
            for option in ("--help", "-h"):
                with self.subTest(binary=name, option=option):
                    status, out, err = run_on_a_terminal(program, option)
                    self.assertEqual(status, 0)
                    self.assertEqual(err, "")
                    self.assertTrue(out.startswith(f"Usage: {name} [OPTION]..."), out)
                    for section in ("Options:", "Keys:", "Exit status:", "--directory=DIR", "--version"):
                        self.assertIn(section, out)
                    self.assertNotIn("\x1b", out)  # nothing of the full-screen program
                    for line in out.splitlines():
                        self.assertLessEqual(len(line), 79, line)  # fits a terminal of 80 columns

    def test_the_man_page_tells_every_option_that_help_lists(self):
        for name, program in BINARIES.items():
            with self.subTest(binary=name):
                listed = subprocess.run([program, "--help"], capture_output=True, text=True, timeout=10).stdout
                options = set(re.findall(r"^ +(?:-\w, )?--([a-z-]+)", listed, re.MULTILINE))
                self.assertIn("directory", options)
                with open(os.path.join(MAN_PAGES, f"{name}.1")) as f:
                    page = f.read()
                told = set(re.findall(r"\\-\\-([a-z-]+)", page))
                self.assertEqual(options - told, set(), "options missing from the man page")
                self.assertEqual(told - options, set(), "the man page tells options the binary does not take")

    def test_the_man_page_synopsis_names_the_options_its_options_section_names(self):
        # The long options each section names; -C stands for --directory in
        # the synopsis, and -h for --help.
        def section(page, title):
            match = re.search(r"^\.SH " + title + r"\n(.*?)(?=^\.SH )", page, re.MULTILINE | re.DOTALL)
            self.assertIsNotNone(match, title)
            text = match.group(1)
            named = set(re.findall(r"\\-\\-([a-z-]+)", text))
            if re.search(r"\\-C\b", text):
                named.add("directory")
            return named

        for name, program in BINARIES.items():
            with self.subTest(binary=name):
                listed = subprocess.run([program, "--help"], capture_output=True, text=True, timeout=10).stdout
                options = set(re.findall(r"^ +(?:-\w, )?--([a-z-]+)", listed, re.MULTILINE))
                with open(os.path.join(MAN_PAGES, f"{name}.1")) as f:
                    page = f.read()
                self.assertEqual(section(page, "SYNOPSIS"), options)
                self.assertEqual(section(page, "OPTIONS"), options)

    def test_man_never_hyphenates_an_option_name(self):
        # A line of the rendered page that ends in a word starting with a
        # dash, then a hyphen, is an option broken in two ("[--as-" / "pect").
        broken = re.compile(r"(?:^|[\s\[(])(--?[A-Za-z][\w=-]*[\u2010-])$")
        for name in BINARIES:
            page = os.path.join(MAN_PAGES, f"{name}.1")
            for width in range(50, 121, 2):
                with self.subTest(binary=name, width=width):
                    env = dict(os.environ, MANWIDTH=str(width), LC_ALL="C.UTF-8", MAN_KEEP_FORMATTING="")
                    shown = subprocess.run(["man", "-l", page], capture_output=True, text=True, env=env,
                                           timeout=30, check=True).stdout
                    self.assertIn("--help", shown)
                    cut = [line for line in shown.splitlines() if broken.search(line.rstrip())]
                    self.assertEqual(cut, [])

    def test_help_when_piped_too(self):
        for name, program in BINARIES.items():
            with self.subTest(binary=name):
                done = subprocess.run([program, "--help"], capture_output=True, text=True, timeout=10)
                self.assertEqual(done.returncode, 0)
                self.assertIn("Exit status:", done.stdout)
                self.assertEqual(done.stderr, "")

    def test_version_with_status_0(self):
        for name, program in BINARIES.items():
            with self.subTest(binary=name):
                status, out, err = run_on_a_terminal(program, "--version")
                self.assertEqual((status, err), (0, ""))
                self.assertEqual(out.replace("\r\n", "\n"), f"{name} (zelk) {VERSION}\n")

    def test_a_mistake_is_one_line_on_stderr_with_status_2_and_nothing_starts(self):
        cases = [
            (["--bogus"], "unrecognized option '--bogus'"),
            (["-x"], "invalid option '-x'"),
            (["-C"], "option '-C' requires an argument"),
            (["--directory"], "option '--directory' requires an argument"),
        ]
        # The viewer's one operand is its pack, as -C names it; the generator
        # takes none.
        only = {
            "zelkgen2": [(["stray"], "unexpected argument 'stray'"),
                         # An operand is one wherever it stands.
                         (["--version", "extra"], "unexpected argument 'extra'"),
                         (["--help", "extra"], "unexpected argument 'extra'"),
                         (["--", "-C"], "unexpected argument '-C'")],
            "zelkview": [(["a", "b"], "unexpected argument 'b'"),
                         (["-C", "a", "b"], "PACK 'b': -C names the pack already"),
                         (["--", "a", "b"], "unexpected argument 'b'"),
                         (["--version", "a", "b"], "unexpected argument 'b'")],
        }
        for name, program in BINARIES.items():
            for args, says in cases + only[name]:
                with self.subTest(binary=name, args=args):
                    status, out, err = run_on_a_terminal(program, *args)
                    self.assertEqual(status, 2)
                    self.assertEqual(out, "")  # the terminal untouched: not a byte was written to it
                    self.assertEqual(err, f"{name}: {says} (see '{name} --help')\n")

    def test_a_folder_that_is_not_there_is_named_with_status_2(self):
        with tempfile.TemporaryDirectory() as tmp:
            missing = os.path.join(tmp, "no-such-pack")
            a_file = os.path.join(tmp, "a-file")
            open(a_file, "w").close()
            a_zip = os.path.join(tmp, "pack.zip")
            with zipfile.ZipFile(a_zip, "w") as z:
                z.writestr("KA-01.ANS", "a piece")
            cannot_enter = "{name}: cannot enter the folder '{folder}': {why}"
            cannot_read = "{name}: cannot read the pack '{folder}': {why}"
            cases = {
                # The generator writes ZELK.APP to a folder: a zip is refused.
                "zelkgen2": [(missing, cannot_enter, "No such file or directory"),
                             (a_file, cannot_enter, "Not a directory"),
                             (a_zip, cannot_enter, "Not a directory")],
                "zelkview": [(missing, cannot_enter, "No such file or directory"),
                             (a_file, cannot_read, "not a zip archive"),
                             ("/dev/zero", cannot_read, "a device, not a folder or a zip archive")],
            }
            for name, program in BINARIES.items():
                for folder, line, why in cases[name]:
                    forms = [["-C", folder], [f"--directory={folder}"]]
                    if name == "zelkview":
                        forms += [[folder], ["--", folder]]
                    for args in forms:
                        with self.subTest(binary=name, args=args):
                            status, out, err = run_on_a_terminal(program, *args)
                            self.assertEqual((status, out), (2, ""))
                            self.assertEqual(err, line.format(name=name, folder=folder, why=why) + "\n")

    def test_names_from_outside_reach_standard_error_without_a_control_byte(self):
        # A name that would retitle the terminal and clear it, were it written
        # raw: each message that names it shows it as entry names are shown.
        hostile = b"evil\x1b]0;PWNED\x07\x1b[2J"
        shown = "evil^[]0;PWNED^G^[[2J"
        with tempfile.TemporaryDirectory() as tmp:
            top = os.fsencode(tmp)
            not_a_zip = os.path.join(top, hostile + b".zip")
            with open(not_a_zip, "wb") as f:
                f.write(b"not a zip")
            no_pieces = os.path.join(top, hostile + b"-art")
            os.mkdir(no_pieces)
            pipe = os.path.join(top, hostile + b".fifo")
            os.mkfifo(pipe)
            missing = os.path.join(top, hostile + b"-gone")
            viewer, generator = BINARIES["zelkview"], BINARIES["zelkgen2"]
            cases = [
                ([viewer, not_a_zip], f"zelkview: cannot read the pack '{tmp}/{shown}.zip': not a zip archive"),
                ([viewer, pipe], f"zelkview: cannot read the pack '{tmp}/{shown}.fifo': a pipe, not a folder or a "
                                 "zip archive"),
                ([viewer, missing], f"zelkview: cannot enter the folder '{tmp}/{shown}-gone': No such file or "
                                    "directory"),
                ([generator, "-C", missing], f"zelkgen2: cannot enter the folder '{tmp}/{shown}-gone': No such file "
                                             "or directory"),
                ([viewer, "--script", missing], f"zelkview: cannot read the script {tmp}/{shown}-gone: No such file "
                                                "or directory"),
                ([viewer, no_pieces, "--script", "/dev/null"],
                 f"zelkview: none of the 26 pieces (KA-01.ANS to NE-02.ANS) is in {tmp}/{shown}-art; "),
            ]
            for args, says in cases:
                with self.subTest(says):
                    done = subprocess.run(args, cwd=tmp, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
                    self.assertEqual(done.stdout, b"")
                    err = done.stderr
                    self.assertTrue(err.endswith(b"\n") and err.count(b"\n") == 1, err)
                    self.assertEqual([b for b in err[:-1] if b < 0x20 or b >= 0x7f], [], err)
                    self.assertTrue(err.decode().startswith(says), err)

    def test_no_terminal_to_run_on_is_one_line_with_status_2_and_nothing_after(self):
        # In a folder without pieces: the viewer never ran, so it has nothing
        # to say of where it looked for them.
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        with tempfile.TemporaryDirectory() as empty:
            for name, program in BINARIES.items():
                with self.subTest(binary=name, output="a pipe"):
                    done = subprocess.run([program], cwd=empty, env=env, stdin=subprocess.DEVNULL,
                                          capture_output=True, text=True, timeout=60)
                    self.assertEqual((done.returncode, done.stdout), (2, ""))
                    self.assertEqual(done.stderr, f"{name}: standard output is not a terminal\n")
                with self.subTest(binary=name, input="a pipe, no terminal of its own"):
                    master, slave = os.openpty()
                    try:
                        done = subprocess.run([program], cwd=empty, env=env, stdout=slave,
                                              stderr=subprocess.PIPE, input=b"", start_new_session=True,
                                              timeout=60)
                    finally:
                        os.close(slave)
                        os.close(master)
                    self.assertEqual(done.returncode, 2)
                    self.assertEqual(done.stderr.decode(), f"{name}: no terminal to read keys from\n")

    def test_a_terminal_that_cannot_move_its_cursor_is_one_line_with_status_2(self):
        # An editor's shell buffer says TERM=dumb; a terminfo entry without
        # cursor addressing says as much. Neither gets a byte of the screen.
        with tempfile.TemporaryDirectory() as tmp:
            source = os.path.join(tmp, "glass.src")
            with open(source, "w") as f:
                f.write("glass|a glass teletype,\n\tam, cols#80, bel=^G, cr=\\r,\n")
            compiled = os.path.join(tmp, "terminfo")
            made = subprocess.run(["tic", "-x", "-o", compiled, source], capture_output=True, timeout=60)
            terms = [("dumb", {})] + ([("glass", {"TERMINFO": compiled})] if made.returncode == 0 else [])
            env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
            for name, program in BINARIES.items():
                for term, extra in terms:
                    with self.subTest(binary=name, term=term):
                        status, out, err = run_on_a_terminal(program, cwd=tmp, env=dict(env, TERM=term, **extra))
                        self.assertEqual((status, out), (2, ""))
                        self.assertEqual(err, f"{name}: the terminal '{term}' cannot move its cursor, which a full "
                                              "screen needs; --window and --script FILE run without one\n")


if __name__ == "__main__":
    for path in sys.argv[1:3]:
        BINARIES[os.path.basename(path)] = os.path.abspath(path)
    VERSION, MAN_PAGES = sys.argv[3], sys.argv[4]
    unittest.main(argv=sys.argv[:1] + sys.argv[5:])
