"""docs/measurements.md, the figures the measurements last gave: a short
introduction, then one section per measurement, each opened by a line
`## NAME` and running to the next such line. `measure.py NAME --write`
replaces NAME's section with what it has just printed (or adds the section
at the end when the file has none for NAME) and leaves the rest of the file
as it was, byte for byte."""

import datetime
import os
import platform
import re
import textwrap

from measurements.common import ROOT

PATH = os.path.join(ROOT, "docs", "measurements.md")
HEADING = re.compile(r"^## (\S+)[ \t]*$", re.MULTILINE)


def split(text):
    """The text before the first section, and the sections as (name, text) in
    their order, each text from its heading to the next one."""
    found = list(HEADING.finditer(text))
    if not found:
        return text, []
    ends = [m.start() for m in found[1:]] + [len(text)]
    return text[:found[0].start()], [(m.group(1), text[m.start():end]) for m, end in zip(found, ends)]


def replace_section(text, name, section):
    """`text` with NAME's section replaced by `section`, or `section` added at
    the end when there is none; every other section as it was. Sections are
    parted by a blank line, and the file ends with one line end."""
    section = section.rstrip("\n") + "\n\n"
    intro, sections = split(text)
    if any(n == name for n, _ in sections):
        text = intro + "".join(section if n == name else s for n, s in sections)
    else:
        text = (text.rstrip("\n") + "\n\n" if text.strip() else "") + section
    return text.rstrip("\n") + "\n"


def machine():
    """This machine in a few words: its processor, cores and memory."""
    model = platform.machine()
    try:
        with open("/proc/cpuinfo") as f:
            model = next((line.split(":", 1)[1].strip() for line in f if line.startswith("model name")), model)
    except OSError:
        pass
    memory = ""
    try:
        with open("/proc/meminfo") as f:
            kib = next(int(line.split()[1]) for line in f if line.startswith("MemTotal:"))
        memory = f", {kib / 1024 / 1024:.0f} GiB"
    except (OSError, StopIteration):
        pass
    return f"{model}, {os.cpu_count()} cores{memory}"


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def section(name, summary, command, figures, when=None, where=None, load=None):
    """A measurement's section: its heading and what it measures, the command
    that gives the figures, when and on what machine under what load they were
    taken, then the figures as the measurement printed them (indented, so that
    no line of theirs can read as a heading)."""
    when = when or datetime.date.today().isoformat()
    where = where or machine()
    load = load or load_average()
    lines = [f"## {name}", "", textwrap.fill(summary[0].upper() + summary[1:] + ".", 100), "", f"    {command}", "",
             f"Measured {when} on {where}; load average {load}:", ""]
    lines += [f"    {line}".rstrip() for line in figures.rstrip("\n").splitlines()]
    return "\n".join(lines) + "\n\n"


def write(name, summary, command, figures, path=PATH, **taken):
    """NAME's section of the file at `path` made what it has just measured."""
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except FileNotFoundError:
        text = "# Measurements\n\n"
    text = replace_section(text, name, section(name, summary, command, figures, **taken))
    with open(path + ".new", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(path + ".new", path)
