#!/usr/bin/python3
"""Reads or presses the objects of one running program as a screen reader does.

  accessible.py tree PID [--geometry]
                                     prints the program's objects as JSON; with --geometry
                                     each carries its place on the screen and its states
  accessible.py press PID ROLE NAME [WINDOW]
                                     does the first action of the first object with that
                                     role and name ("press" for a button), in the window of
                                     that name when one is given; exit code 1 when there is
                                     none
"""
import json
import sys

import pyatspi

# A list of 30,000 rows is read in minutes one object at a time; its first rows tell enough.
MAX_CHILDREN = 200


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def text_of(obj):
    try:
        text = obj.queryText()
    except NotImplementedError:
        return ""
    return text.getText(0, -1)


def children(obj):
    for index in range(min(obj.childCount, MAX_CHILDREN)):
        child = obj.getChildAtIndex(index)
        if child is not None:
            yield child


def geometry_of(obj):
    try:
        extents = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except NotImplementedError:
        return {}
    return {
        "extents": [extents.x, extents.y, extents.width, extents.height],
        "states": [pyatspi.stateToString(state) for state in obj.getState().getStates()],
    }


def describe(obj, geometry):
    described = {
        "role": obj.getRoleName(),
        "name": obj.name,
        "description": obj.description,
        "text": text_of(obj),
        "childCount": obj.childCount,
        "children": [describe(child, geometry) for child in children(obj)],
    }
    if geometry:
        described.update(geometry_of(obj))
    return described


def find(obj, role, name):
    if obj.getRoleName() == role and obj.name == name:
        return obj
    for child in children(obj):
        found = find(child, role, name)
        if found is not None:
            return found
    return None


def main():
    command, pid = sys.argv[1], int(sys.argv[2])
    app = application(pid)
    if app is None:
        return 1
    if command == "tree":
        json.dump(describe(app, "--geometry" in sys.argv[3:]), sys.stdout)
        return 0
    if command == "press":
        windows = list(children(app))
        if len(sys.argv) > 5:
            windows = [w for w in windows if w.name == sys.argv[5]]
        target = next((found for found in (find(w, sys.argv[3], sys.argv[4]) for w in windows)
                       if found is not None), None)
        if target is None:
            return 1
        target.queryAction().doAction(0)
        return 0
    return 2


sys.exit(main())
