#!/usr/bin/env python3
"""Checks that the folders of the source tree include one another one way only,
and that each layer of platform/ includes only the layers the README allows.

Every `#include "a/b/c.h"` in a C++ file of folder F is an edge F -> a/b. A
cycle between folders (F uses G and G, through any path, uses F) is reported
and fails the check. The README's table of layers ("| layer | builds on |")
names, for each folder of platform/, the layers it builds on; a folder of a
layer (platform/dos/con is of platform/dos) may include its own layer and the
layers it builds on, directly or through them, and nothing else. An include
that the table does not allow, or a folder it does not name, fails the check.
Each layer's code is in namespace platform::<layer> (platform/dos/con's too):
a file of platform/ that opens another namespace of platform fails the check,
unless the block only declares a class of a layer it builds on, by name.
The DOS programs' own code (every file of gen/ and view/ but each binary's
main.cpp and the pack check beside the viewer's) includes only the C library of
platform/libc/, the screens/ images, its own folder's program files and the
standard C++ library, never a C or POSIX header, nor <cstdio> or <cstdlib>,
whose exit, system and gets are not the platform's. The web page's code is
in a folder for each thread it runs on (platform/web/page, platform/web/worker,
each built into a module of its own): neither includes the other's, only what
their layer shares. The README's map of the code ("| where | what it owns |")
names each folder in bold, in the tree's order, with its files under it by
name: a name there that is not in the tree, or a folder or file out of order,
fails the check. With none of these faults, prints the folders of platform/ in
an order where each uses only those before it: the layers, bottom first.

Usage: check_layers.py [ROOT]      (ROOT defaults to the repository)
       check_layers.py --self-test  (the check run on small trees that break each rule)
"""
import glob
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
LAYER_ROW = re.compile(r"^\|\s*`(platform/[a-z_]+)/`\s*\|(.*)\|\s*$")
LAYER_NAME = re.compile(r"`(platform/[a-z_]+)/`")
SOURCES = (".h", ".hpp", ".cpp", ".cc")
SKIPPED = {".git", "node_modules"}
# A namespace block at the start of a line, up to its closing comment.
PLATFORM_BLOCK = re.compile(r"^namespace (platform(?:::\w+)*) \{\n(.*?)^\}  // namespace \1$", re.MULTILINE | re.DOTALL)
ANGLE_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.MULTILINE)
PROGRAM_FOLDERS = ("gen", "view")
# The files of the programs' folders that are not the DOS programs: each
# binary's entry, and the viewer's check of the pack folder it is started in.
OUTSIDE_THE_PROGRAMS = {"gen/main.cpp", "view/main.cpp", "view/pack_folder.h", "view/pack_folder.cpp"}
PROGRAM_MAY_INCLUDE = ("platform/libc/", "screens/")
# Standard headers that bring the host's own exit, system, gets and printf.
HOST_C_LIBRARY = {"cstdio", "cstdlib", "csignal", "cstring"}
# Folders of one layer whose code runs on threads of its own, in modules of
# their own: none of them includes another's.
THREAD_FOLDERS = ("platform/web/page", "platform/web/worker")
FORWARD_DECLARATION = re.compile(r"^(?:class|struct) \w+;(?:\s*//.*)?$")


def folder_graph(root):
    edges = {}
    for here, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED and not d.startswith("build"))
        folder = os.path.relpath(here, root)
        for name in files:
            if not name.endswith(SOURCES):
                continue
            with open(os.path.join(here, name), encoding="utf-8", errors="replace") as f:
                text = f.read()
            edges.setdefault(folder, {})
            for target in INCLUDE.findall(text):
                # Paths are from the root; a bare name is a file beside this one.
                used = os.path.dirname(target) if "/" in target else folder
                if used != folder and os.path.isdir(os.path.join(root, used)):
                    edges[folder].setdefault(used, f"{folder}/{name} includes {target}")
    return edges


def allowed_layers(readme):
    """The README's table of layers: each layer and the layers it builds on."""
    table, in_table = {}, False
    for line in readme.splitlines():
        if re.match(r"^\|\s*layer\s*\|\s*builds on\s*\|", line):
            in_table = True
            continue
        if in_table:
            row = LAYER_ROW.match(line)
            if row:
                table[row.group(1)] = LAYER_NAME.findall(row.group(2))
            elif not line.startswith("|---"):
                break
    return table


def layer_of(folder):
    """platform/dos/con -> platform/dos; None outside platform/."""
    parts = folder.split("/")
    return "/".join(parts[:2]) if parts[0] == "platform" and len(parts) > 1 else None


def layers_below(table):
    """For the table of layers, a function: a layer -> every layer it builds on, directly or not."""
    closure = {}

    def below(layer, seen=()):
        if layer not in closure:
            found = set()
            for base in table.get(layer, []):
                if base not in seen:
                    found |= {base} | below(base, seen + (layer,))
            closure[layer] = found
        return closure[layer]

    return below


def disallowed_includes(edges, table):
    """The includes of platform/ that the table does not allow, as lines to report."""
    below = layers_below(table)
    problems = []
    for folder in sorted(edges):
        layer = layer_of(folder)
        if layer is None:
            continue
        if layer not in table:
            problems.append(f"  {folder}: a folder the README's table of layers does not name")
            continue
        for used, why in sorted(edges[folder].items()):
            if layer_of(used) != layer and layer_of(used) not in below(layer):
                problems.append(f"  {why}: {layer}/ does not build on {used}/")
    return problems


def namespaces_off_folder(root, table):
    """The namespace blocks of platform/ that are not their layer's, as lines to report."""
    below = layers_below(table)
    problems = []
    for here, dirs, files in os.walk(os.path.join(root, "platform")):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED)
        layer = layer_of(os.path.relpath(here, root))
        if layer is None:
            continue
        own = "platform::" + layer.split("/")[1]
        for name in sorted(files):
            if not name.endswith(SOURCES):
                continue
            path = os.path.join(here, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for block in PLATFORM_BLOCK.finditer(text):
                namespace, body = block.group(1), block.group(2)
                if namespace == own or namespace.startswith(own + "::"):
                    continue
                other = "platform/" + namespace.split("::")[1] if "::" in namespace else None
                declarations = [line for line in body.splitlines() if line.strip()]
                if other in below(layer) and all(FORWARD_DECLARATION.match(d) for d in declarations):
                    continue
                problems.append(f"  {os.path.relpath(path, root)}: namespace {namespace} in {layer}/, not {own}")
    return problems


def program_includes(root):
    """The includes of the DOS programs' own code that go past what they may
    use (the platform's C library and their screens), as lines to report."""
    problems = []
    for folder in PROGRAM_FOLDERS:
        for here, dirs, files in os.walk(os.path.join(root, folder)):
            dirs[:] = sorted(d for d in dirs if d not in SKIPPED)
            for name in sorted(files):
                path = os.path.relpath(os.path.join(here, name), root)
                if not name.endswith(SOURCES) or path in OUTSIDE_THE_PROGRAMS:
                    continue
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for target in INCLUDE.findall(text):
                    own = os.path.dirname(target) in ("", folder) and target not in OUTSIDE_THE_PROGRAMS
                    if not own and not target.startswith(PROGRAM_MAY_INCLUDE):
                        problems.append(f"  {path} includes {target}: a program uses only platform/libc/ and screens/")
                for target in ANGLE_INCLUDE.findall(text):
                    if target.endswith(".h") or "/" in target or target in HOST_C_LIBRARY:
                        problems.append(f"  {path} includes <{target}>: the host's C library, not the platform's")
    return problems


def across_threads(edges):
    """The includes from one thread's folder into another's, as lines to report."""
    def thread_of(folder):
        return next((t for t in THREAD_FOLDERS if folder == t or folder.startswith(t + "/")), None)

    problems = []
    for folder in sorted(edges):
        for used, why in sorted(edges[folder].items()):
            if thread_of(folder) and thread_of(used) and thread_of(used) != thread_of(folder):
                problems.append(f"  {why}: {thread_of(folder)}/ runs on another thread than {thread_of(used)}/")
    return problems


MAP_HEADER = re.compile(r"^\|\s*where\s*\|\s*what it owns\s*\|")
MAP_ROW = re.compile(r"^\|([^|]*)\|")
BACKTICKED = re.compile(r"`([^`]+)`")


def map_problems(root, readme):
    """The README's map of the code against the tree: every folder it names (a
    first cell of one bold name ending in /) is there and comes after the one
    before in the tree's order; every file it names under a folder (a.h/.cpp is
    a.h and a.cpp; a * matches at least one) is there, in order of name. The
    problems as lines to report."""
    problems, folder, last_folder, last_file, in_map = [], "", None, None, False
    for number, line in enumerate(readme.splitlines(), 1):
        if MAP_HEADER.match(line):
            in_map = True
            continue
        if not in_map or line.startswith("|---"):
            continue
        row = MAP_ROW.match(line)
        if not row:
            break
        cell = row.group(1).strip()
        names = BACKTICKED.findall(cell)
        if cell.startswith("**`"):
            folder = names[0]
            parts = folder.rstrip("/").split("/")
            if not folder.endswith("/") or not os.path.isdir(os.path.join(root, folder)):
                problems.append(f"  README.md:{number}: the map names a folder {folder} that is not there")
                folder = None  # its files are not looked for
            elif last_folder is not None and parts <= last_folder:
                problems.append(f"  README.md:{number}: the map has {folder} after {'/'.join(last_folder)}/,"
                                " out of the tree's order")
            last_folder, last_file = parts, None
            continue
        for name in names if folder is not None else []:
            stem = name[:-len("/.cpp")] if name.endswith("/.cpp") else None
            for path in [stem, stem.rsplit(".", 1)[0] + ".cpp"] if stem else [name]:
                where = os.path.join(root, folder, path)
                if not (glob.glob(where) if "*" in path else os.path.isfile(where)):
                    problems.append(f"  README.md:{number}: the map names {folder}{path}, which is not there")
        if names:
            if last_file is not None and names[0].lower() < last_file:
                problems.append(f"  README.md:{number}: the map has {folder}{names[0]} after {folder}{last_file},"
                                " out of order")
            last_file = names[0].lower()
    return problems


def find_cycle(edges):
    """A list of folders forming a cycle, or None; depth first, iteratively."""
    state = {}  # folder -> 1 while on the path, 2 when done
    for start in sorted(edges):
        if state.get(start):
            continue
        path, stack = [], [(start, iter(sorted(edges.get(start, {}))))]
        state[start] = 1
        path.append(start)
        while stack:
            node, children = stack[-1]
            child = next(children, None)
            if child is None:
                state[node] = 2
                stack.pop()
                path.pop()
            elif state.get(child) == 1:
                return path[path.index(child):] + [child]
            elif not state.get(child):
                state[child] = 1
                path.append(child)
                stack.append((child, iter(sorted(edges.get(child, {})))))
    return None


def layer_levels(edges, prefix):
    """The folders under `prefix` by level: 0 uses no other folder, and each
    folder stands one level above the highest it uses."""
    level = {}

    def visit(node):
        if node not in level:
            level[node] = 1 + max((visit(u) for u in edges.get(node, {})), default=-1)
        return level[node]

    for node in edges:
        visit(node)
    return sorted((lv, node) for node, lv in level.items() if node.startswith(prefix))


def self_test():
    """The check itself: a tree with a cycle fails, the same tree without passes;
    an include the table does not allow fails, one it allows through a layer
    between passes."""
    import tempfile

    def tree(root, files):
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)

    with tempfile.TemporaryDirectory() as root:
        tree(root, {"a/f.h": '#include "b/y.h"\n', "b/f.h": '#include "c/z.h"\n', "c/f.h": ""})
        if find_cycle(folder_graph(root)) is not None:
            print("self-test: a tree without a cycle was reported", file=sys.stderr)
            return 1
        tree(root, {"c/f.h": '#include <vector>\n#include "a/x.h"\n'})
        if find_cycle(folder_graph(root)) != ["a", "b", "c", "a"]:
            print("self-test: the cycle a -> b -> c -> a was not found", file=sys.stderr)
            return 1
    readme = (
        "| layer | builds on |\n|---|---|\n| `platform/low/` | nothing |\n"
        "| `platform/mid/` | `platform/low/` |\n| `platform/top/` | `platform/mid/` |\n"
        "| `platform/side/` | `platform/low/` |\n"
    )
    with tempfile.TemporaryDirectory() as root:
        tree(root, {
            "platform/low/l.h": "",
            "platform/mid/m.h": '#include "platform/low/l.h"\n',
            "platform/mid/sub/s.h": '#include "platform/mid/m.h"\n',
            "platform/top/t.h": '#include "platform/low/l.h"\n#include "platform/mid/sub/s.h"\n',
            "platform/side/d.h": '#include "platform/low/l.h"\n',
        })
        if disallowed_includes(folder_graph(root), allowed_layers(readme)):
            print("self-test: includes the table allows were reported", file=sys.stderr)
            return 1
        tree(root, {"platform/side/d.h": '#include "platform/mid/m.h"\n', "platform/new/n.h": ""})
        problems = disallowed_includes(folder_graph(root), allowed_layers(readme))
        if len(problems) != 2 or "does not build on platform/mid/" not in problems[1] or "platform/new" not in problems[0]:
            print("self-test: an include past the table, or a folder it lacks, was not reported:", problems,
                  file=sys.stderr)
            return 1
    with tempfile.TemporaryDirectory() as root:
        tree(root, {
            "platform/web/keys.h": "",
            "platform/web/page/table.cpp": '#include "platform/web/keys.h"\n',
            "platform/web/worker/host.cpp": '#include "platform/web/keys.h"\n',
            "platform/web/worker/text/t.h": '#include "platform/web/worker/host.h"\n',
        })
        if across_threads(folder_graph(root)):
            print("self-test: the threads' includes of what they share were reported", file=sys.stderr)
            return 1
        tree(root, {"platform/web/page/table.cpp": '#include "platform/web/worker/text/t.h"\n'})
        problems = across_threads(folder_graph(root))
        if len(problems) != 1 or "platform/web/page/table.cpp" not in problems[0]:
            print("self-test: the page's include of the worker's code was not reported:", problems, file=sys.stderr)
            return 1
    with tempfile.TemporaryDirectory() as root:
        block = "namespace {} {{\n{}\n}}  // namespace {}\n"
        tree(root, {
            "platform/mid/m.h": block.format("platform::low", "class L;", "platform::low")
            + block.format("platform::mid", "class M {};", "platform::mid"),
            "platform/mid/sub/s.h": block.format("platform::mid::detail", "int x;", "platform::mid::detail"),
        })
        if namespaces_off_folder(root, allowed_layers(readme)):
            print("self-test: a layer's own namespaces, or a class named from below, were reported", file=sys.stderr)
            return 1
        tree(root, {
            "platform/low/l.h": block.format("platform", "int x;", "platform"),
            "platform/mid/m.h": block.format("platform::low", "int y;", "platform::low"),
            "platform/mid/sub/s.h": block.format("platform::top", "class T;", "platform::top"),
        })
        if len(namespaces_off_folder(root, allowed_layers(readme))) != 3:
            print("self-test: a namespace not the folder's was not reported", file=sys.stderr)
            return 1
    with tempfile.TemporaryDirectory() as root:
        tree(root, {
            "gen/main.cpp": '#include "platform/launch/launch.h"\n#include "gen/prog.h"\n',
            "gen/prog.h": "#include <cstdint>\n",
            "gen/prog.cpp": '#include "gen/prog.h"\n#include "platform/libc/console.h"\n#include "screens/s.h"\n',
            "view/pack_folder.h": '#include "platform/dos/files/folder.h"\n',
            "view/view.cpp": '#include <array>\n#include "platform/libc/dos_file.h"\n',
        })
        if program_includes(root):
            print("self-test: a program's own includes, or its binary's entry, were reported", file=sys.stderr)
            return 1
        tree(root, {
            "gen/prog.cpp": '#include "platform/machine/machine.h"\n#include "gen/main.cpp"\n',
            "view/view.cpp": '#include "platform/terminal/terminal.h"\n#include <unistd.h>\n#include <cstdlib>\n',
        })
        problems = program_includes(root)
        wanted = ["platform/machine/machine.h", "gen/main.cpp", "platform/terminal/terminal.h", "<unistd.h>", "<cstdlib>"]
        if len(problems) != len(wanted) or not all(any(w in p for p in problems) for w in wanted):
            print("self-test: a program's include of the machine, a display or the host's C library was not"
                  " reported:", problems, file=sys.stderr)
            return 1
    with tempfile.TemporaryDirectory() as root:
        tree(root, {name: "" for name in ("top.txt", "a/x.h", "a/x.cpp", "a/y.h", "a/y.py", "a/b/z.ANS", "c/w.sh")})
        rows = ["| `top.txt` | t |", "| **`a/`** | a |", "| `x.h/.cpp` | x |", "| `y.py` | y |",
                "| **`a/b/`** | b |", "| `*.ANS` | z |", "| **`c/`** | c |", "| `w.sh` | w |"]

        def map_of(rows):
            return "| where | what it owns |\n|---|---|\n" + "\n".join(rows) + "\n\nAfter the map.\n"

        if map_problems(root, map_of(rows)):
            print("self-test: a true map was reported:", map_problems(root, map_of(rows)), file=sys.stderr)
            return 1
        cases = [
            ("a folder that is not there", {6: "| **`d/`** | d |"}, None, "a folder d/ that is not there"),
            ("a file that is not there", {7: "| `v.sh` | v |"}, None, "c/v.sh, which is not there"),
            ("the .cpp of a .h/.cpp not there", {3: "| `y.h/.cpp` | y |"}, None, "a/y.cpp, which is not there"),
            ("a pattern matching nothing", {5: "| `*.ans` | z |"}, None, "a/b/*.ans, which is not there"),
            ("a folder out of order", None, [0, 1, 2, 3, 6, 7, 4, 5], "a/b/ after c/"),
            ("a file out of order", None, [0, 1, 3, 2, 4, 5, 6, 7], "a/x.h/.cpp after a/y.py"),
        ]
        for what, changed, order, told in cases:
            broken = [changed.get(i, row) for i, row in enumerate(rows)] if changed else [rows[i] for i in order]
            problems = map_problems(root, map_of(broken))
            if len(problems) != 1 or told not in problems[0]:
                print(f"self-test: {what} in the map was not reported as such:", problems, file=sys.stderr)
                return 1
    print("self-test passed")
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    edges = folder_graph(root)
    cycle = find_cycle(edges)
    if cycle:
        print("include cycle between folders:", file=sys.stderr)
        for a, b in zip(cycle, cycle[1:]):
            print(f"  {a} -> {b}: {edges[a][b]}", file=sys.stderr)
        return 1
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        table = allowed_layers(f.read())
    if not table:
        print("the README has no table of layers ('| layer | builds on |')", file=sys.stderr)
        return 1
    problems = disallowed_includes(edges, table)
    if problems:
        print("includes that the README's table of layers does not allow:", file=sys.stderr)
        print("\n".join(problems), file=sys.stderr)
        return 1
    problems = across_threads(edges)
    if problems:
        print("includes from one thread's code into another's:", file=sys.stderr)
        print("\n".join(problems), file=sys.stderr)
        return 1
    problems = program_includes(root)
    if problems:
        print("includes that the programs' own code may not make:", file=sys.stderr)
        print("\n".join(problems), file=sys.stderr)
        return 1
    problems = namespaces_off_folder(root, table)
    if problems:
        print("namespaces that are not their folder's:", file=sys.stderr)
        print("\n".join(problems), file=sys.stderr)
        return 1
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        problems = map_problems(root, f.read())
    if problems:
        print("the README's map of the code is not the tree:", file=sys.stderr)
        print("\n".join(problems), file=sys.stderr)
        return 1
    print("no include cycle between folders, every include as the README's layers allow, no thread's code"
          " in another's, the programs on the platform's C library only, every layer in its own namespace; the layers, bottom first:")
    for level, folder in layer_levels(edges, "platform/"):
        print(f"  {level}  {folder}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
