#!/usr/bin/env python3
"""Checks that the source tree keeps the shape ARCHITECTURE.md gives it.

    check_layout.py [SOURCE_ROOT]

  - every folder of sources has its row in the stack of layers, and includes
    only from the rows below its own (never from its own row's other
    folders); under the dashed line, media/ reaches up into model/ and
    tutor/ alone, tests/ and bench/ into every folder, and nothing above
    includes them;
  - the toolkit-free rooms (model/, records/, notebook/, tutor/) include
    nothing of the front ends and tools and no Qt header; web/ includes no Qt
    header either;
  - of the toolkit-free rooms, model/ includes none of the others, records/
    and tutor/ model/ alone, notebook/ model/ and records/;
  - no two folders include each other, directly or round a longer loop,
    and no two units (a .cpp with its .h) under ui/ either;
  - every class has its members defined in the folder of its header.
Prints each breach and exits 1 when there is any.
"""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                       os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD_TOOLS = ("media", "tests", "bench")
TOOLKIT_FREE = ("model", "records", "notebook", "tutor")
WINDOW_SIDE = ("ui", "web", "app", "tools")
# The browser edition is built without the toolkit.
TOOLKIT_ABSENT = TOOLKIT_FREE + ("web",)
# What each toolkit-free room may include of the others.
MAY_INCLUDE = {
    "model": set(),
    "records": {"model"},
    "notebook": {"model", "records"},
    "tutor": {"model"},
}
# The layers of ARCHITECTURE.md, top to bottom; a folder stands in the row
# of its first two path parts under ui/, of its first one elsewhere.
STACK = (
    ("app",),
    ("web",),
    ("tools",),
    ("ui/notebook",),
    ("ui/window",),
    ("ui/access", "ui/audio", "ui/records", "ui/tutor"),
    ("ui/machine",),
    ("notebook",),
    ("records",),
    ("tutor",),
    ("model",),
)
ROW = {name: depth for depth, names in enumerate(STACK) for name in names}
# Under the dashed line: the build's own tools, which reach up.
REACHES = {"media": {"model", "tutor"}, "tests": None, "bench": None}  # None: every folder

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
CLASS = re.compile(r'^\s*(?:class|struct)\s+(\w+)(?:\s+final)?\s*(?::[^;{]*)?\{', re.M)
MEMBER = re.compile(r'^[\w:<>,*&\s]*?\b(\w+)::~?\w+\s*\([^;]*$', re.M)

breaches = []


def room(path):
    return path.split("/", 1)[0]


def layer(path):
    """The stack's name for the folder of `path`: ui/window, model, tests..."""
    parts = path.split("/")
    return "/".join(parts[:2]) if parts[0] == "ui" and len(parts) > 2 else parts[0]


def folder(path):
    return os.path.dirname(path)


def unit(path):
    return os.path.splitext(path)[0]


# Every top folder is walked, so that one added outside the stack is told.
TOPS = sorted(d for d in os.listdir(ROOT)
              if os.path.isdir(os.path.join(ROOT, d)) and not d.startswith((".", "build")))
sources = []
for top in TOPS:
    for base, dirs, files in os.walk(os.path.join(ROOT, top)):
        dirs[:] = [d for d in dirs if not d.startswith((".", "build")) and d != "node_modules"]
        for name in files:
            if name.endswith((".cpp", ".h")):
                sources.append(os.path.relpath(os.path.join(base, name), ROOT))
sources.sort()
texts = {}
for path in sources:
    with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
        texts[path] = f.read()

def direction(path, target):
    """An include runs down the stack, or from a build tool to what it may reach."""
    here, there = layer(path), layer(target)
    if here == there:
        return
    if here in REACHES:
        reach = REACHES[here]
        if reach is not None and there not in reach:
            breaches.append(f"{path}: includes {target}: {here}/ reaches up into "
                            f"{' and '.join(name + '/' for name in sorted(reach))} only")
        return
    if there in REACHES:
        breaches.append(f"{path}: includes {target}: {there}/ lies under the dashed line, below every product folder")
        return
    if here not in ROW or there not in ROW:
        return  # told once for each of its sources
    if ROW[there] == ROW[here]:
        breaches.append(f"{path}: includes {target}: {there}/ stands beside {here}/, in the same row")
    elif ROW[there] < ROW[here]:
        breaches.append(f"{path}: includes {target}: {there}/ stands above {here}/")


for path in sources:
    if layer(path) not in ROW and layer(path) not in REACHES:
        breaches.append(f"{path}: {layer(path)}/ has no row in the stack of layers")

# Includes: layers, rooms and the toolkit.
edges = {}
for path, text in texts.items():
    here = room(path)
    for kind, target in INCLUDE.findall(text):
        if kind == "<":
            if here in TOOLKIT_ABSENT and re.match(r"Q[A-Za-z]*($|/)|Qt", target):
                breaches.append(f"{path}: includes <{target}>, but {here}/ is built without the toolkit")
            continue
        if target not in texts:
            continue
        there = room(target)
        if here in TOOLKIT_FREE:
            if there in WINDOW_SIDE:
                breaches.append(f"{path}: includes {target}: {here}/ must not reach the window side")
            elif there in TOOLKIT_FREE and there != here and there not in MAY_INCLUDE[here]:
                breaches.append(f"{path}: includes {target}: {here}/ is built below {there}/")
        direction(path, target)
        if unit(target) != unit(path) and here not in BUILD_TOOLS and there not in BUILD_TOOLS:
            edges.setdefault(unit(path), set()).add(unit(target))


def loops(graph):
    """The strongly connected parts of more than one node (Tarjan)."""
    index, low, stack, on, found = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on.add(node)
        for nxt in sorted(graph.get(node, ())):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            part = []
            while True:
                top = stack.pop()
                on.discard(top)
                part.append(top)
                if top == node:
                    break
            if len(part) > 1:
                found.append(sorted(part))

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


# The machine's members are spread over the files of model/ on purpose;
# on the window side every unit stands on the ones below it.
window_units = {src: {dst for dst in targets if dst.startswith("ui/")}
                for src, targets in edges.items() if src.startswith("ui/")}
for part in loops(window_units):
    breaches.append("units under ui/ include each other in a loop: " + " -> ".join(part))

folders = {}
for src, targets in edges.items():
    for dst in targets:
        a, b = folder(src), folder(dst)
        if a != b:
            folders.setdefault(a, set()).add(b)
for part in loops(folders):
    breaches.append("folders include each other in a loop: " + " -> ".join(part))

# Classes defined in the folder of their header.
declared = {}
for path, text in texts.items():
    if path.endswith(".h"):
        for name in CLASS.findall(text):
            declared.setdefault(name, set()).add(folder(path))
for path, text in texts.items():
    if not path.endswith(".cpp"):
        continue
    for name in sorted(set(MEMBER.findall(text))):
        homes = declared.get(name)
        if homes and folder(path) not in homes:
            breaches.append(f"{path}: defines members of {name}, declared in {' and '.join(sorted(homes))}/")

for line in breaches:
    print(line)
print(f"{len(sources)} sources checked: {'no breach' if not breaches else f'{len(breaches)} breaches'}")
sys.exit(1 if breaches else 0)
