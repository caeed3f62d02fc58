#!/usr/bin/env python3
"""The lists of presets of CMakePresets.json that the scripts of build-tools/
run, each in the file's order: the file is the one list of presets and of
what each is for. A configure preset says the latter in its vendor object
"lullwatch" (CMakePresets.json's place for a project's own data):

  "deliverables": true   it builds what a Java host loads; build-tools/build.sh
                         builds it
  "release": true        the release archive needs what it builds
                         (build-tools/release.sh fails without it)
  "jvm": true            a real JVM runs its Java tests and programs
                         (lullwatch.cmake reads this one itself); the first
                         such also builds the natives loader that the Maven
                         artifacts pack (script-lib.sh, make_maven_repo)

    presets.py    prints one line a list, its name then its presets:
                    DELIVERABLE_PRESETS  configure presets with deliverables
                    RELEASE_PRESETS      configure presets with release
                    TEST_PRESETS         every test preset (build-tools/test.sh)
                    JVM_PRESETS          configure presets with jvm

Hidden presets are skipped, and so are those of CMakeUserPresets.json: one's
own presets are built by hand. A list that comes out empty is an error.
"""
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def main(args):
    if args:
        sys.exit(__doc__)
    with open(os.path.join(ROOT, "CMakePresets.json"), encoding="utf-8") as f:
        presets = json.load(f)
    configure = [p for p in presets["configurePresets"] if not p.get("hidden")]

    def marked(field):
        return [p["name"] for p in configure if p.get("vendor", {}).get("lullwatch", {}).get(field) is True]

    lists = {
        "DELIVERABLE_PRESETS": marked("deliverables"),
        "RELEASE_PRESETS": marked("release"),
        "TEST_PRESETS": [p["name"] for p in presets["testPresets"] if not p.get("hidden")],
        "JVM_PRESETS": marked("jvm"),
    }
    for name, names in lists.items():
        if not names:
            sys.exit(f"presets.py: CMakePresets.json gives no preset for {name}")
    for name, names in lists.items():
        print(name, *names)


if __name__ == "__main__":
    main(sys.argv[1:])
