#!/usr/bin/python3
"""Reads a running program's windows through AT-SPI, as a screen reader does.

    atspi_probe.py APP WANTED...

Prints one line for every named object of the application APP, as
"ROLE: NAME" ("combo box: livello3", "label: risultato 1: 7", "alert: RZ47"),
and one line for every row of every table, its cells joined by "|", as
"row: 1|livello3|blu|12|7||2|". Waits (up to 20 s) until every WANTED
shell-style pattern matches some line; exits 1, listing what is missing, if
one never does.
"""
import fnmatch
import sys
import time

import pyatspi


def apps_named(name):
    # A program that has just ended may stay listed for a while beside the
    # one now running under the same name.
    desktop = pyatspi.Registry.getDesktop(0)
    apps = []
    for i in range(desktop.childCount):
        try:
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                apps.append(app)
        except Exception:
            pass
    return apps


def table_rows(node, lines):
    table = node.queryTable()
    for r in range(table.nRows):
        cells = []
        for c in range(table.nColumns):
            cell = table.getAccessibleAt(r, c)
            cells.append(cell.name if cell is not None else "")
        lines.append("row: " + "|".join(cells))


def walk(node, lines, depth=0):
    if node is None or depth > 16:
        return
    try:
        role = node.getRoleName()
        if node.name:
            lines.append("%s: %s" % (role, node.name))
        if node.getRole() == pyatspi.ROLE_TABLE:
            table_rows(node, lines)
            return
        for i in range(node.childCount):
            walk(node.getChildAtIndex(i), lines, depth + 1)
    except Exception:  # an object that went away while we walked
        pass


def main():
    app_name, wanted = sys.argv[1], sys.argv[2:]
    lines = []
    deadline = time.time() + 20
    while True:
        lines = []
        for app in apps_named(app_name):
            walk(app, lines)
        missing = [w for w in wanted if not any(fnmatch.fnmatchcase(l, w) for l in lines)]
        if lines and not missing:
            print("\n".join(lines))
            return 0
        if time.time() > deadline:
            break
        time.sleep(0.5)
    print("\n".join(lines))
    print("missing: %s" % missing, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
