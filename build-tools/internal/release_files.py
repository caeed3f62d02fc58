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
    release_files.py text NAME  prints the archive's README.txt or
                                THIRD-PARTY-NOTICES.txt, made from
                                internal/release/NAME.in

The platforms a JVM runs the libraries on are loader/platforms.tsv's rows
(platforms()): each a release folder, and the Maven classifier that
carries it.
"""
import glob
import os
import re
import subprocess
import sys
import textwrap

import presets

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


def platforms(root=ROOT):
    """[{os, arch, folder, classifier}] of loader/platforms.tsv, in its order:
    the one table of the JVMs the libraries are built for. Each folder is one
    that a preset builds for the release (CMakePresets.json's "release"
    lists), which also name folders that are no JVM's (macos-universal)."""
    with open(os.path.join(root, "loader", "platforms.tsv"), encoding="utf-8") as f:
        lines = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    header, rows = lines[0], lines[1:]
    if header != ["os", "arch", "folder", "classifier"] or any(len(row) != 4 for row in rows):
        sys.exit("loader/platforms.tsv: a header os, arch, folder, classifier, then rows of four fields, tab-separated")
    released = presets.lists(root)["RELEASE_FOLDERS"]
    for row in rows:
        if row[2] not in released:
            sys.exit(f"loader/platforms.tsv names the folder {row[2]}/, which no preset of CMakePresets.json "
                     f"builds for the release (its \"release\" lists: {' '.join(released)})")
    return [dict(zip(header, row)) for row in rows]


def git(root, *args, default):
    found = subprocess.run(["git", "-C", root, *args], capture_output=True, text=True)
    return found.stdout.strip() if found.returncode == 0 else default


def commit(root=ROOT):
    """The commit the release is made from."""
    return git(root, "rev-parse", "HEAD", default="unknown")


def epoch(root=ROOT):
    """The time every file of the release takes: its commit's."""
    return int(git(root, "log", "-1", "--format=%ct", default="0"))


def read_text(path):
    with open(path) as f:
        return f.read().rstrip("\n")


def text(name, root=ROOT):
    """The archive's README.txt or THIRD-PARTY-NOTICES.txt: internal/release/<name>.in
    with its @...@ filled in; the notices come from the Debian packages the
    build uses and from the pinned Zig package."""
    with open(os.path.join(root, "VERSION")) as f:
        version = f.readline().strip()
    # The arm64 DLLs' compiler runtime is the pinned Zig's, under its licence.
    zig = subprocess.run([os.path.join(root, "build-tools", "toolchains", "fetch-zig.sh")],
                         capture_output=True, text=True, check=True).stdout.strip()
    gcc = read_text("/usr/share/doc/gcc-mingw-w64-base/copyright")
    exception = re.search(r"^GCC RUNTIME LIBRARY EXCEPTION$.*?requirements of the license of GCC\.$",
                          gcc, re.M | re.S).group(0)
    # What goes into the release, as the build recorded it: one entry a library, with the
    # targets it is built for.
    libraries = {}
    for (target, file), fields in records(root).items():
        entry = libraries.setdefault(file, {"targets": [], **fields})
        entry["targets"].append(target)
    listing = []
    for file, entry in sorted(libraries.items()):
        listing.append(f"  {file} ({', '.join(entry['targets'])})")
        for line in (entry["description"], entry.get("note")):
            if line:
                listing += textwrap.wrap(line, 72, initial_indent=" " * 6, subsequent_indent=" " * 6,
                                         break_on_hyphens=False)
    # Each library's notice of the third-party code in it, where it has one:
    # its row of the table, then its section.
    found = notices(root)
    listed = documents(root)
    fills = {
        "LIBRARIES": "\n".join(listing),
        "DECLARATIONS": "\n".join("  " + d for d in listed if d.endswith(".java")),
        "PAGES": "\n".join("  " + d for d in listed if d.endswith(".md")),
        "CLASSIFIERS": "\n".join(f"  {p['classifier']:<24}{p['folder']}/ (os.arch {p['arch']} on {p['os']})"
                                 for p in platforms(root)),
        "LIBRARY_ROWS": "\n".join(row for row, _ in found),
        "LIBRARY_NOTICES": "\n\n\n".join(section for _, section in found),
        "VERSION": version,
        "COMMIT": commit(root),
        "GCC_RUNTIME_EXCEPTION": exception,
        "ZIG_LICENSE": read_text(os.path.join(os.path.dirname(zig), "LICENSE")),
        "ZIG_VERSION": value(os.path.join(root, "build-tools", "toolchains", "zig.pin"), "version"),
    }

    def fill(template):
        # @FILE:<path>@ is that file's text; the rest are the fills above.
        return re.sub(r"@(FILE:[^@\s]+|[A-Z_0-9]+)@",
                      lambda m: read_text(m.group(1)[5:]) if m.group(1).startswith("FILE:") else fill(fills[m.group(1)]),
                      template)

    return fill(read_text(os.path.join(root, "build-tools", "internal", "release", name + ".in"))) + "\n"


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
    elif sys.argv[1:2] == ["text"] and len(sys.argv) == 3:
        sys.stdout.write(text(sys.argv[2]))
    elif sys.argv[1:] == ["builds"]:
        for preset, targets in builds().items():
            print(preset, *targets)
    else:
        for (target, file), fields in records().items():
            print(target, file, fields.get("debug", ""))
