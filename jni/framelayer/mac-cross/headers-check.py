#!/usr/bin/env python3
"""Checks which headers the Mac slices were compiled against, from the
compiler's dependency files (make rules, as clang -MD writes them), each
path resolved through the links the SDK and the JDK home are made of:

- none lies under a --forbid folder (the Linux build's fakes, which only
  the tests may see: an edit there for a test must not change what ships);
- each --require NAME=FOLDER header (the JDK's jni.h, jawt.h, jni_md.h,
  jawt_md.h) was read, and from under FOLDER (the pinned Mac Java runtime).

    headers-check.py [--forbid DIR]... [--require NAME=DIR]... DEPFILE...
"""
import argparse
import os
import sys


def headers(depfile):
    """The real paths of what a dependency file says its object was made from."""
    with open(depfile) as f:
        text = f.read().replace("\\\n", " ")
    paths = set()
    for rule in text.splitlines():
        _, _, prerequisites = rule.partition(": ")
        # A space inside a path is written "\ ".
        paths.update(os.path.realpath(p.replace("\0", " ")) for p in prerequisites.replace("\\ ", "\0").split())
    return paths


def under(path, folder):
    return os.path.commonpath([path, os.path.realpath(folder)]) == os.path.realpath(folder)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--forbid", action="append", default=[])
    ap.add_argument("--require", action="append", default=[])
    ap.add_argument("depfiles", nargs="+")
    a = ap.parse_args()
    errors = []
    for depfile in a.depfiles:
        found = headers(depfile)
        for folder in a.forbid:
            errors += [f"{depfile}: {p} is under {folder}" for p in sorted(found) if under(p, folder)]
        for requirement in a.require:
            name, folder = requirement.split("=", 1)
            read = [p for p in found if p.endswith("/" + name)]
            if not read:
                errors.append(f"{depfile}: no {name} read")
            errors += [f"{depfile}: {name} is {p}, not from {folder}" for p in read if not under(p, folder)]
        print(f"{depfile}: {len(found)} files")
    for e in errors:
        print("FAIL " + e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
