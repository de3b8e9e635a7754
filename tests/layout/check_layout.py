#!/usr/bin/env python3
"""Checks that the source tree keeps the shape ARCHITECTURE.md gives it.

    check_layout.py [SOURCE_ROOT]

  - the toolkit-free rooms (model/, records/, notebook/, tutor/) include
    nothing of the front ends and tools (ui/, web/, app/, tools/) and no Qt
    header; web/ includes no Qt header either;
  - model/ includes none of the rooms built on it;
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
PRODUCT = ("app", "model", "records", "notebook", "tutor", "ui", "web", "media", "tools")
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

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
CLASS = re.compile(r'^\s*(?:class|struct)\s+(\w+)(?:\s+final)?\s*(?::[^;{]*)?\{', re.M)
MEMBER = re.compile(r'^[\w:<>,*&\s]*?\b(\w+)::~?\w+\s*\([^;]*$', re.M)

breaches = []


def room(path):
    return path.split("/", 1)[0]


def folder(path):
    return os.path.dirname(path)


def unit(path):
    return os.path.splitext(path)[0]


sources = []
for top in PRODUCT:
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

# Includes: rooms and the toolkit.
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
        if unit(target) != unit(path):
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
