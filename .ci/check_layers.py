#!/usr/bin/env python3
"""Keeps the source folders a stack of layers.

Each folder may include its own headers and those of folders below it in
LAYERS, never one above: then no two folders include each other and the
code reads bottom-up. tests/ stands outside the order and may include any
folder. The search's folders (SEARCH) never read the input: only the
command loop does, so no file there calls the input functions of io/.
Prints every offending include or call with its file and line and exits 1.
"""
import pathlib
import re
import sys

LAYERS = ["core", "io", "board", "movegen", "book", "eval", "store", "tree", "search", "engine"]
OUTSIDE = {"tests", "tools", "build", ".git", ".ci", "dist"}
SEARCH = {"store", "tree", "search"}
INPUT_CALL = re.compile(r'\b(InputAvailable|ReadLine|WaitForInput|InputEnded)\s*\(')
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/[^"]*"')


def main(root):
    rank = {name: i for i, name in enumerate(LAYERS)}
    faults = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        rel = path.relative_to(root)
        top = rel.parts[0]
        if top in OUTSIDE or top.startswith("build"):
            continue
        if len(rel.parts) == 1:
            continue
        if top not in rank:
            faults.append(f"{rel}: folder '{top}' is not in the layer order {' < '.join(LAYERS)}")
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            if top in SEARCH and INPUT_CALL.search(line.split("//")[0]):
                faults.append(f"{rel}:{number}: {top}/ reads the input; only the command loop may")
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1)
            if target not in rank:
                faults.append(f"{rel}:{number}: includes '{target}/', which is not a layer")
            elif rank[target] > rank[top]:
                faults.append(f"{rel}:{number}: {top}/ includes {target}/, a layer above it")
    for fault in faults:
        print(fault)
    if faults:
        print(f"layer order: {' < '.join(LAYERS)}")
        return 1
    print(f"layers hold: {' < '.join(LAYERS)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)))
