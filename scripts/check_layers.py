#!/usr/bin/env python3
"""Checks that the folders of the source tree include one another one way only.

Every `#include "a/b/c.h"` in a C++ file of folder F is an edge F -> a/b. A
cycle between folders (F uses G and G, through any path, uses F) is reported
and fails the check. With no cycle, prints the folders of platform/ in an order
where each uses only those before it: the layers, bottom first.

Usage: check_layers.py [ROOT]      (ROOT defaults to the repository)
       check_layers.py --self-test  (the check run on a small tree with a cycle)
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCES = (".h", ".hpp", ".cpp", ".cc")
SKIPPED = {".git", "node_modules"}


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
            for target in INCLUDE.findall(text):
                # Paths are from the root; a bare name is a file beside this one.
                used = os.path.dirname(target) if "/" in target else folder
                if used != folder and os.path.isdir(os.path.join(root, used)):
                    edges.setdefault(folder, {}).setdefault(used, f"{folder}/{name} includes {target}")
                edges.setdefault(folder, {})
    return edges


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
    """The check itself: a tree with a cycle fails, the same tree without passes."""
    import tempfile

    with tempfile.TemporaryDirectory() as root:
        for folder, text in (("a", '#include "b/y.h"\n'), ("b", '#include "c/z.h"\n'), ("c", "")):
            os.makedirs(os.path.join(root, folder))
            with open(os.path.join(root, folder, "f.h"), "w") as f:
                f.write(text)
        if find_cycle(folder_graph(root)) is not None:
            print("self-test: a tree without a cycle was reported", file=sys.stderr)
            return 1
        with open(os.path.join(root, "c", "f.h"), "w") as f:
            f.write('#include <vector>\n#include "a/x.h"\n')
        if find_cycle(folder_graph(root)) != ["a", "b", "c", "a"]:
            print("self-test: the cycle a -> b -> c -> a was not found", file=sys.stderr)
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
    print("no include cycle between folders; the platform's layers, bottom first:")
    for level, folder in layer_levels(edges, "platform/"):
        print(f"  {level}  {folder}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
