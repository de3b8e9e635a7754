#!/usr/bin/python3
"""Reads the game's displays through AT-SPI, as a screen reader does.

    read_displays.py APP WANTED...

Waits (up to 20 s) until every WANTED accessible name is found in the
application named APP, then prints every named label of it, one a
line; exits 1 if some WANTED never shows. A WANTED ending in "*" matches any
name that starts with the rest.
"""
import sys
import time

import pyatspi


def app_named(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def texts(node, found, depth=0):
    if node is None or depth > 12:
        return
    try:
        if node.getRole() in (pyatspi.ROLE_LABEL, pyatspi.ROLE_STATIC) and node.name:
            found.append(node.name)
        for i in range(node.childCount):
            texts(node.getChildAtIndex(i), found, depth + 1)
    except Exception:  # a widget that went away while we walked
        pass


def matches(wanted, name):
    return name.startswith(wanted[:-1]) if wanted.endswith("*") else name == wanted


def main():
    app_name, wanted = sys.argv[1], sys.argv[2:]
    found = []
    deadline = time.time() + 20
    while time.time() < deadline:
        app = app_named(app_name)
        found = []
        texts(app, found)
        if app is not None and all(any(matches(w, n) for n in found) for w in wanted):
            print("\n".join(found))
            return 0
        time.sleep(0.5)
    print("\n".join(found))
    missing = [w for w in wanted if not any(matches(w, n) for n in found)]
    print("missing: %s" % missing, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
