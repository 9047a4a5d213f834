#!/usr/bin/python3
"""Prints the text of the tool tip an application shows, read over AT-SPI.

  tool_tip.py APP

A tool tip is a top-level node of the application with the role "tool tip"
and its text as name. Ends with 0 after printing it, or with 2 while the
application shows none.
"""
import sys

import pyatspi


def main():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None or app.name != sys.argv[1]:
            continue
        for node in app:
            if node is not None and node.getRoleName() == "tool tip" and node.name:
                print(node.name)
                return 0
    return 2


sys.exit(main())
