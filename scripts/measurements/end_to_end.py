"""The measurements made by other programs, run by name: those that live
beside the end-to-end tests they share a desktop or a browser with (each
test's own --measure mode), and the benchmarks."""

import os
import subprocess
import sys

from measurements.common import PACK, ROOT

E2E = os.path.join(ROOT, "tests", "e2e")


class EndToEnd:
    def __init__(self, name, summary, targets, command, add_arguments=lambda parser: None, env=lambda args: {}):
        self.NAME, self.SUMMARY, self.TARGETS = name, summary, targets
        self.command, self.add_arguments, self.env = command, add_arguments, env

    def run(self, args, build):
        """The program's figures passed on line by line through this process's
        standard output, where --write keeps them."""
        env = {**os.environ, "PYTHONUNBUFFERED": "1", **self.env(args)}
        with subprocess.Popen(self.command(args, build), cwd=ROOT, env=env, stdout=subprocess.PIPE, text=True,
                              errors="replace") as program:
            for line in program.stdout:
                print(line, end="", flush=True)
        if program.returncode != 0:
            raise subprocess.CalledProcessError(program.returncode, program.args)


def before_argument(parser):
    parser.add_argument("--before", metavar="ZELKVIEW",
                        help="a viewer built without the terminal's queries, measured the same way")


MEASUREMENTS = [
    EndToEnd("window", "both programs in their window (Xvfb): the first frame, the idle menu's CPU, wake-ups and "
             "clock lag, the generator's pulse",
             ["zelkview", "zelkgen2", "zelk_window"],
             lambda args, build: [sys.executable, os.path.join(E2E, "window_e2e_test.py"), "--measure",
                                  build.zelkview, build.zelkgen2, PACK]),
    EndToEnd("terminal-pictures",
             "the viewer in kitty and in xterm as a VT340 (Xvfb): the first frame, the idle menu's CPU and "
             "wake-ups; the first frame on a terminal that answers nothing",
             ["zelkview"],
             lambda args, build: [sys.executable, os.path.join(E2E, "terminal_pictures_e2e_test.py"), "--measure",
                                  build.zelkview, PACK, *([os.path.abspath(args.before)] if args.before else [])],
             before_argument),
    EndToEnd("web", "the web pages in headless Chromium: what each loads, the first frame, the first frame on a "
             "slow line, the idle menu's CPU and wake-ups by thread beside a bare 55 ms timer in a worker",
             [], lambda args, build: ["bash", os.path.join(ROOT, "scripts", "web.sh"), "--measure"],
             lambda parser: parser.add_argument("--before", metavar="DIR", action="append",
                                                help="an earlier build's site, DIR/site served by DIR/serve.py, "
                                                     "loaded in turns with this one on the slow line and open "
                                                     "beside it on the idle menu; given again for another"),
             lambda args: {"ZELK_BEFORE": ":".join(os.path.abspath(d) for d in args.before)} if args.before else {}),
]


def benchmark(name, summary):
    def filter_argument(parser):
        parser.add_argument("--filter", metavar="REGEX", help="only the benchmarks whose names match")

    program = name.replace("-", "_")
    return EndToEnd(name, summary, [program],
                    lambda args, build: [build.program(f"bench/{program}"),
                                         *([f"--benchmark_filter={args.filter}"] if args.filter else [])],
                    filter_argument)


MEASUREMENTS += [
    benchmark("ansi-bench", "the console driver in MB/s on block art and on text beside its ceiling and libvterm; "
              "TYPE of 64 MiB on the headless machine beside read() of the same file (bench/ansi_bench)"),
    benchmark("terminal-bench", "the terminal's bytes and time per frame as cells, kitty and sixel; the input "
              "decoder (bench/terminal_bench)"),
    benchmark("picture-bench", "the VGA picture drawn as RGBA or indexed, the blink check, a PNG snap "
              "(bench/picture_bench)"),
]
