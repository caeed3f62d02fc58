#!/usr/bin/env python3
"""The lists of presets of CMakePresets.json that the scripts of build-tools/
run, each in the file's order: the file is the one list of presets and of
what each is for. A configure preset says the latter in its vendor object
"lullwatch" (CMakePresets.json's place for a project's own data):

  "deliverables": true   it builds what a Java host loads; build-tools/build.sh
                         builds it
  "release": [folders]   the folders of dist/ it builds that the release
                         archive needs (build-tools/release.sh fails
                         without one of them)
  "jvm": true            a real JVM runs its Java tests and programs
                         (lullwatch.cmake reads this one itself); the first
                         such also builds the natives loader that the Maven
                         artifacts pack (script-lib.sh, make_maven_repo)

    presets.py    prints one line a list, its name then its presets:
                    DELIVERABLE_PRESETS  configure presets with deliverables
                    RELEASE_FOLDERS      every preset's release folders
                    TEST_PRESETS         every test preset (build-tools/test.sh)
                    JVM_PRESETS          configure presets with jvm

Hidden presets are skipped, and so are those of CMakeUserPresets.json: one's
own presets are built by hand. A list that comes out empty is an error.
"""
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def lists(root=ROOT):
    """{list name: [names]} of the presets' lists (the docstring's)."""
    with open(os.path.join(root, "CMakePresets.json"), encoding="utf-8") as f:
        presets = json.load(f)
    configure = [p for p in presets["configurePresets"] if not p.get("hidden")]

    def marked(field):
        return [p["name"] for p in configure if p.get("vendor", {}).get("lullwatch", {}).get(field) is True]

    folders = []
    for p in configure:
        release = p.get("vendor", {}).get("lullwatch", {}).get("release", [])
        if not isinstance(release, list) or not all(isinstance(f, str) and f for f in release):
            sys.exit(f"presets.py: preset {p['name']}: \"release\" is not a list of folders")
        folders += release
    found = {
        "DELIVERABLE_PRESETS": marked("deliverables"),
        "RELEASE_FOLDERS": folders,
        "TEST_PRESETS": [p["name"] for p in presets["testPresets"] if not p.get("hidden")],
        "JVM_PRESETS": marked("jvm"),
    }
    for name, names in found.items():
        if not names:
            sys.exit(f"presets.py: CMakePresets.json gives no preset for {name}")
    return found


def main(args):
    if args:
        sys.exit(__doc__)
    for name, names in lists().items():
        print(name, *names)


if __name__ == "__main__":
    main(sys.argv[1:])
