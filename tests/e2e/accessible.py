#!/usr/bin/python3
"""Reads or presses the objects of one running program as a screen reader does.

  accessible.py tree PID             prints the program's objects as JSON
  accessible.py press PID ROLE NAME  does the first action of the first object with that
                                     role and name ("press" for a button); exit code 1 when
                                     there is none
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


def describe(obj):
    children = []
    for index in range(min(obj.childCount, MAX_CHILDREN)):
        child = obj.getChildAtIndex(index)
        if child is not None:
            children.append(describe(child))
    return {
        "role": obj.getRoleName(),
        "name": obj.name,
        "description": obj.description,
        "text": text_of(obj),
        "childCount": obj.childCount,
        "children": children,
    }


def find(obj, role, name):
    if obj.getRoleName() == role and obj.name == name:
        return obj
    for child in obj:
        if child is not None:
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
        json.dump(describe(app), sys.stdout)
        return 0
    if command == "press":
        target = find(app, sys.argv[3], sys.argv[4])
        if target is None:
            return 1
        target.queryAction().doAction(0)
        return 0
    return 2


sys.exit(main())
