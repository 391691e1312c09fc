#!/usr/bin/env python3
"""What the programs cost on this machine, one measurement by name. Not
tests: the figures depend on the machine and how loaded it is, so the first
line says how loaded it was.

    scripts/measure.py [--list]                 the measurements, a line each
    scripts/measure.py NAME [--build DIR] [...]  builds what NAME needs in DIR
                                                 (build/ unless told), then measures
    scripts/measure.py NAME --help               NAME's own options
    scripts/measure.py NAME --write [...]        the same, and NAME's section of
                                                 docs/measurements.md made what it printed

The measurements are in scripts/measurements/, a module each. They drive
the programs through the end-to-end tests' harnesses (tests/e2e/), whose
folder is put on the path here, once, for all of them.
"""

import argparse
import contextlib
import io
import os
import shlex
import sys

# The harnesses the measurements drive the programs with (tmux_harness,
# process_cost): the one folder besides this one that they import from.
sys.path.insert(1, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "e2e"))

from measurements import (baud_cpu, end_to_end, figures_file, idle_cpu, pipe_memory,  # noqa: E402
                          pulse_cpu, record_memory, scripted_run, stall_exit, type_speed, zip_pack)
from measurements.common import ROOT, Build  # noqa: E402

MEASUREMENTS = [idle_cpu, pulse_cpu, baud_cpu, type_speed, stall_exit, pipe_memory, scripted_run, record_memory,
                zip_pack, *end_to_end.MEASUREMENTS]


class Tee(io.TextIOBase):
    """Standard output that also keeps what was written to it."""

    def __init__(self, out):
        self.out, self.kept = out, io.StringIO()

    def write(self, text):
        self.kept.write(text)
        return self.out.write(text)

    def flush(self):
        self.out.flush()


def command_line(argv):
    """The command that measures again what `argv` measured: as given, without
    what says where the figures go."""
    kept, skip = [], False
    for arg in argv:
        if skip:
            skip = False
        elif arg == "--file":
            skip = True
        elif arg != "--write" and not arg.startswith("--file="):
            kept.append(arg)
    return " ".join(["python3", "scripts/measure.py", *map(shlex.quote, kept)])


def listing():
    width = max(len(m.NAME) for m in MEASUREMENTS)
    return "\n".join(f"  {m.NAME:{width}}  {m.SUMMARY}" for m in MEASUREMENTS)


def main(argv):
    parser = argparse.ArgumentParser(prog="measure.py", description="What the programs cost on this machine.",
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog="measurements:\n" + listing())
    parser.add_argument("--list", action="store_true", help="the measurements, a line each")
    names = parser.add_subparsers(dest="name", metavar="NAME")
    for m in MEASUREMENTS:
        sub = names.add_parser(m.NAME, help=m.SUMMARY, description=m.SUMMARY)
        sub.add_argument("--build", default=os.path.join(ROOT, "build"), metavar="DIR",
                         help="the build folder to make and measure (build/)")
        sub.add_argument("--write", action="store_true",
                         help="and make this measurement's section of the figures' file what it printed")
        sub.add_argument("--file", default=figures_file.PATH, metavar="FILE",
                         help="the figures' file --write writes (docs/measurements.md)")
        m.add_arguments(sub)
    args = parser.parse_args(argv)
    if args.list or args.name is None:
        print(listing())
        return 0
    measurement = next(m for m in MEASUREMENTS if m.NAME == args.name)
    build = Build(args.build)
    build.make(measurement.TARGETS)
    load = figures_file.load_average()
    print(f"# {measurement.NAME}: {os.cpu_count()} cores, load average {load}", flush=True)
    if not args.write:
        measurement.run(args, build)
        return 0
    tee = Tee(sys.stdout)
    with contextlib.redirect_stdout(tee):
        measurement.run(args, build)
    figures_file.write(measurement.NAME, measurement.SUMMARY, command_line(argv), tee.kept.getvalue(),
                       path=args.file, load=load)
    print(f"# written to {os.path.relpath(args.file)}, section {measurement.NAME}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
