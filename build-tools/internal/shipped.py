#!/usr/bin/env python3
"""What ships, as the build records it, and the third-party notices that go
with it; read by build-tools/release.sh and release-check.py.

- dist/ships/<target>/<file>.txt: one shipping file each, "key=value" lines
  (file, class, description, size-goal, note), written by lullwatch_ships in
  build-tools/cmake/lullwatch.cmake;
- jni/<library>/third-party-notice.txt.in: lines starting with # dropped,
  the first other line the library's row in the notices' table, the rest
  its section.

    shipped.py   prints "<target> <file>", a line for each shipping file
"""
import glob
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def records(root=ROOT):
    """{(target, file): fields} of what the build recorded as shipping."""
    found = {}
    for path in sorted(glob.glob(os.path.join(root, "dist", "ships", "*", "*.txt"))):
        with open(path) as f:
            fields = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        found[os.path.basename(os.path.dirname(path)), fields["file"]] = fields
    return found


def notices(root=ROOT):
    """[(row, section)] of every library's third-party notice, in the tree's order."""
    found = []
    for path in sorted(glob.glob(os.path.join(root, "jni", "*", "third-party-notice.txt.in"))):
        with open(path) as f:
            lines = [line.rstrip("\n") for line in f if not line.startswith("#")]
        found.append((lines[0], "\n".join(lines[1:]).strip("\n")))
    return found


if __name__ == "__main__":
    for target, file in records():
        print(target, file)
