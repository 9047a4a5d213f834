#!/usr/bin/python3
"""Reads an application's accessibility tree over AT-SPI and checks names.

  accessible_tree.py APP WINDOW-TITLE [ROLE:NAME ...]

Finds the application APP on the desktop's accessibility bus and, in it, the
window titled WINDOW-TITLE; every ROLE:NAME must be a node of that window
(ROLE as AT-SPI names it: "combo box", "text", "push button", "radio
button", "menu item"...). Names with a tab are reported too: a menu item's
name holds no key text. Prints what is missing and ends with 1, or lists the
named nodes and ends with 0; ends with 2 while the application or window is
not there yet.
"""
import sys

import pyatspi


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def main():
    app_name, title, wanted = sys.argv[1], sys.argv[2], sys.argv[3:]
    desktop = pyatspi.Registry.getDesktop(0)
    apps = [a for a in desktop if a is not None and a.name == app_name]
    windows = [w for a in apps for w in a if w is not None and w.name == title]
    if not windows:
        print(f"no window '{title}' of '{app_name}' yet")
        return 2
    found = set()
    for node in walk(windows[0]):
        found.add((node.getRoleName(), node.name))
    missing = [w for w in wanted if tuple(w.split(":", 1)) not in found]
    tabbed = sorted(name for _, name in found if "\t" in (name or ""))
    for w in missing:
        print(f"missing: {w}")
    for name in tabbed:
        print(f"name with key text: {name!r}")
    if missing or tabbed:
        print("named nodes: " + "; ".join(sorted(f"{r}:{n}" for r, n in found if n)))
        return 1
    print(f"{len(wanted)} names found in '{title}'")
    return 0


sys.exit(main())
