#!/usr/bin/env python3
"""What goes into the release, as the build records it, and the third-party
notices that go with it; read by build-tools/release.sh and release-check.py.

- dist/release-files/<target>/<file>.txt: one release file each, "key=value"
  lines (file, class, description, size-goal, note, allow-imports; for a DLL
  its debug file in dist/debug/<target>/ and the folders its PDB may not
  name: debug, machine-roots; and what makes it: preset, built-by), written by
  lullwatch_release_file in build-tools/cmake/library-targets.cmake;
- what a Java developer needs beside them, in the release under the same
  paths as in this tree (so the pages' links hold): the Java source
  declaring each released class's natives, host-java/src/<package>/<Class>.java, and every
  library's page, jni/<library>/<library>.md (all of them, so that a page's
  link to another holds when a target was not built);
- jni/<library>/third-party-notice.txt.in: lines starting with # dropped,
  the first other line the library's row in the notices' table, the rest
  its section; @VALUE:<path>:<key>@ in it is the value of the line
  "<key>=<value>" of that file of the library's folder (a version its pin
  gives, written there once).

    release_files.py            prints "<target> <file> [<debug file>]", a
                                line for each release file
    release_files.py documents  prints the path of each Java declaration and
                                page
    release_files.py builds     prints "<preset> [<target>...]", a line for
                                each preset that makes one, with the CMake
                                targets that make them (none: the whole preset)
    release_files.py purposes   prints "dist/<target>/<file> <whom it is for>",
                                a line for each release file, the folder's
                                line of the archive's README
                                (internal/release/README.txt.in)
"""
import glob
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def records(root=ROOT):
    """{(target, file): fields} of what the build recorded for the release."""
    found = {}
    for path in sorted(glob.glob(os.path.join(root, "dist", "release-files", "*", "*.txt"))):
        with open(path) as f:
            fields = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        found[os.path.basename(os.path.dirname(path)), fields["file"]] = fields
    return found


def documents(root=ROOT):
    """The repository paths of the released classes' Java declarations and of
    the libraries' pages."""
    found = {os.path.join("host-java", "src", *fields["class"].split(".")) + ".java"
             for fields in records(root).values()}
    for library in glob.glob(os.path.join(root, "jni", "*", "CMakeLists.txt")):
        name = os.path.basename(os.path.dirname(library))
        found.add(os.path.join("jni", name, name + ".md"))
    return sorted(found)


def value(path, key):
    """The value of the line "<key>=<value>" of the file at path."""
    with open(path) as f:
        for line in f:
            if line.startswith(key + "="):
                return line.rstrip("\n")[len(key) + 1:]
    raise KeyError(f"{path} has no line {key}=")


def notices(root=ROOT):
    """[(row, section)] of every library's third-party notice, in the tree's order."""
    found = []
    for path in sorted(glob.glob(os.path.join(root, "jni", "*", "third-party-notice.txt.in"))):
        folder = os.path.dirname(path)
        with open(path) as f:
            text = "".join(line for line in f if not line.startswith("#"))
        text = re.sub(r"@VALUE:([^@:\s]+):([^@\s]+)@", lambda m: value(os.path.join(folder, m.group(1)), m.group(2)), text)
        lines = text.split("\n")
        found.append((lines[0], "\n".join(lines[1:]).strip("\n")))
    return found


def builds(root=ROOT):
    """{preset: [cmake target]} that make the release files; an empty list where a
    record names no target, as the whole preset then makes it."""
    found = {}
    for fields in records(root).values():
        targets = found.setdefault(fields["preset"], [])
        if "built-by" not in fields:
            found[fields["preset"]] = None
        elif targets is not None and fields["built-by"] not in targets:
            targets.append(fields["built-by"])
    return {preset: targets or [] for preset, targets in sorted(found.items())}


def folders(root=ROOT):
    """{folder: whom it is for} of the archive README's list of the folders
    to ship ("  windows-x86/   a 32-bit JVM on Windows"; a line indented
    further goes on with the one before)."""
    found, last = {}, None
    with open(os.path.join(root, "build-tools", "internal", "release", "README.txt.in")) as f:
        for line in f:
            entry = re.match(r"^  ([a-z0-9-]+)/(?:\s+(\S.*))?$", line.rstrip())
            more = re.match(r"^ {4,}(\S.*)$", line.rstrip())
            if entry:
                last = entry.group(1)
                found[last] = entry.group(2) or ""
            elif more and last:
                found[last] = (found[last] + " " + more.group(1)).strip()
            else:
                last = None
    return found


if __name__ == "__main__":
    if sys.argv[1:] == ["documents"]:
        print(*documents(), sep="\n")
    elif sys.argv[1:] == ["purposes"]:
        whom = folders()
        for target, file in records():
            if target not in whom:
                sys.exit(f"{target}/ has the release file {file}, but the list of folders in "
                         "build-tools/internal/release/README.txt.in has no line for it")
            print(f"dist/{target}/{file}", whom[target])
    elif sys.argv[1:] == ["builds"]:
        for preset, targets in builds().items():
            print(preset, *targets)
    else:
        for (target, file), fields in records().items():
            print(target, file, fields.get("debug", ""))
