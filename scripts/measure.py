#!/usr/bin/env python3
"""What the programs cost on this machine, one measurement by name. Not
tests: the figures depend on the machine and how loaded it is, so the first
line says how loaded it was.

    scripts/measure.py [--list]                 the measurements, a line each
    scripts/measure.py NAME [--build DIR] [...]  builds what NAME needs in DIR
                                                 (build/ unless told), then measures
    scripts/measure.py NAME --help               NAME's own options

The measurements are in scripts/measurements/, a module each. They drive
the programs through the end-to-end tests' harnesses (tests/e2e/), whose
folder is put on the path here, once, for all of them.
"""

import argparse
import os
import sys

# The harnesses the measurements drive the programs with (tmux_harness,
# process_cost): the one folder besides this one that they import from.
sys.path.insert(1, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "e2e"))

from measurements import (baud_cpu, end_to_end, idle_cpu, pipe_memory, record_memory,  # noqa: E402
                          scripted_run, stall_exit, type_speed, zip_pack)
from measurements.common import ROOT, Build  # noqa: E402

MEASUREMENTS = [idle_cpu, baud_cpu, type_speed, stall_exit, pipe_memory, scripted_run, record_memory, zip_pack,
                *end_to_end.MEASUREMENTS]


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
        m.add_arguments(sub)
    args = parser.parse_args(argv)
    if args.list or args.name is None:
        print(listing())
        return 0
    measurement = next(m for m in MEASUREMENTS if m.NAME == args.name)
    build = Build(args.build)
    build.make(measurement.TARGETS)
    with open("/proc/loadavg") as f:
        load = " ".join(f.read().split()[:3])
    print(f"# {measurement.NAME}: {os.cpu_count()} cores, load average {load}", flush=True)
    measurement.run(args, build)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
