#!/usr/bin/python3
"""Where a running program's objects lie on the screen, read through AT-SPI.

    atspi_boxes.py APP

Prints one line for every named object of the application APP that is on
the screen, as "ROLE: NAME @ X Y W H" in screen pixels ("push button:
esperimento @ 160 440 201 33"), and for every table ("table: NAME @ ...")
its column titles ("column header: uscita 1 @ ...").
"""
import sys

import pyatspi


def walk(node, lines, depth=0):
    if node is None or depth > 16:
        return
    try:
        if node.name and node.getState().contains(pyatspi.STATE_SHOWING):
            box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            lines.append("%s: %s @ %d %d %d %d" % (node.getRoleName(), node.name, box.x, box.y, box.width,
                                                   box.height))
    except Exception:  # no place on the screen: the application itself
        pass
    try:
        if node.getRole() == pyatspi.ROLE_TABLE:
            box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            lines.append("table: %s @ %d %d %d %d" % (node.name, box.x, box.y, box.width, box.height))
            table = node.queryTable()
            for c in range(table.nColumns):
                try:
                    header = table.getColumnHeader(c)
                    if header is not None and header.name:
                        box = header.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                        lines.append("column header: %s @ %d %d %d %d" % (header.name, box.x, box.y, box.width,
                                                                          box.height))
                except Exception:  # a column left out
                    pass
            return
        for i in range(node.childCount):
            walk(node.getChildAtIndex(i), lines, depth + 1)
    except Exception:  # an object that went away while we walked
        pass


def main():
    desktop = pyatspi.Registry.getDesktop(0)
    lines = []
    for i in range(desktop.childCount):
        try:
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == sys.argv[1]:
                walk(app, lines)
        except Exception:
            pass
    print("\n".join(lines))
    return 0 if lines else 1


if __name__ == "__main__":
    sys.exit(main())
