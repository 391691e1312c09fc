"""The measurements that live beside the end-to-end tests they share a
desktop or a browser with, run by name: each test's own --measure mode."""

import os
import subprocess
import sys

from measurements.common import PACK, ROOT

E2E = os.path.join(ROOT, "tests", "e2e")


class EndToEnd:
    def __init__(self, name, summary, targets, command, add_arguments=lambda parser: None):
        self.NAME, self.SUMMARY, self.TARGETS = name, summary, targets
        self.command, self.add_arguments = command, add_arguments

    def run(self, args, build):
        subprocess.run(self.command(args, build), cwd=ROOT, check=True)


def before_argument(parser):
    parser.add_argument("--before", metavar="ZELKVIEW",
                        help="a viewer built without the terminal's queries, measured the same way")


MEASUREMENTS = [
    EndToEnd("window", "both programs in their window (Xvfb): the first frame, the idle menu's CPU and wake-ups",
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
    EndToEnd("web", "the web pages in headless Chromium: what each loads, the first frame, the idle menu's cost",
             [], lambda args, build: ["bash", os.path.join(ROOT, "scripts", "web.sh"), "--measure"]),
]
