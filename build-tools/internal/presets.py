#!/usr/bin/env python3
"""The presets of CMakePresets.json that the scripts of build-tools/ run, in
the file's order, one name a line: the file is the one list of presets and
of what each is for. A configure preset says the latter in its vendor object
"lullwatch" (CMakePresets.json's place for a project's own data):

  "deliverables": true   it builds what a Java host loads; build-tools/build.sh
                         builds it
  "release": true        the release archive needs what it builds
                         (build-tools/release.sh fails without it)
  "jvm": true            a real JVM runs its Java tests and programs
                         (lullwatch.cmake reads this one itself)

    presets.py test            every test preset (build-tools/test.sh)
    presets.py configure FIELD every configure preset whose FIELD is true

Hidden presets are skipped, and so are those of CMakeUserPresets.json: one's
own presets are built by hand.
"""
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def presets(kind, field=None, root=ROOT):
    with open(os.path.join(root, "CMakePresets.json"), encoding="utf-8") as f:
        listed = json.load(f)[kind + "Presets"]
    return [p["name"] for p in listed if not p.get("hidden")
            and (field is None or p.get("vendor", {}).get("lullwatch", {}).get(field) is True)]


def main(args):
    if args == ["test"]:
        names = presets("test")
    elif len(args) == 2 and args[0] == "configure":
        names = presets("configure", args[1])
    else:
        sys.exit(__doc__)
    if not names:
        sys.exit(f"presets.py {' '.join(args)}: no such preset in CMakePresets.json")
    print(*names, sep="\n")


if __name__ == "__main__":
    main(sys.argv[1:])
