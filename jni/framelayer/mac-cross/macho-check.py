#!/usr/bin/env python3
"""Checks the structure of a macOS dylib as dyld and the JVM see it.

- a 64-bit x86-64 Mach-O dynamic library;
- its own install name (LC_ID_DYLIB);
- exactly the given libraries loaded, each by a plain LC_LOAD_DYLIB;
- no run-path of its own (LC_RPATH): the loading launcher's resolves @rpath;
- the minimum macOS version;
- the export trie holds exactly the names of the library's .def file, with
  Mach-O's leading underscore (as the build read them from it: one name a
  line in the --exports file).

Reads what `llvm-objdump --macho` prints, and prints what it found, so a CI
log shows it.
"""
import argparse
import re
import subprocess
import sys

DYLIB_COMMANDS = {"LC_LOAD_DYLIB", "LC_LOAD_WEAK_DYLIB", "LC_REEXPORT_DYLIB",
                  "LC_LAZY_LOAD_DYLIB", "LC_LOAD_UPWARD_DYLIB"}


def listed_exports(path):
    with open(path) as f:
        return {line.strip() for line in f if line.strip()}


def load_commands(text):
    """The header's fields and, for each load command, its name and fields."""
    lines = text.splitlines()
    header = []
    for i, line in enumerate(lines):
        if line.split()[:2] == ["magic", "cputype"]:
            header = lines[i + 1].split()
            break
    commands = []
    for line in lines:
        m = re.match(r"\s*cmd (LC_\w+)$", line)
        if m:
            commands.append((m.group(1), {}))
            continue
        m = re.match(r"\s*(name|path|version|minos)\s+(.+?)(?: \(offset \d+\))?$", line)
        if m and commands:
            commands[-1][1].setdefault(m.group(1), m.group(2))
    return header, commands


def exports_trie(text):
    return {m.group(1) for m in re.finditer(r"^0x[0-9A-Fa-f]+\s+(\S+)", text, re.M)}


def compare(errors, what, found, want):
    """One error for each name missing from `found` or not in `want`."""
    errors += [f"missing {what}: {name}" for name in sorted(want - found)]
    errors += [f"unexpected {what}: {name}" for name in sorted(found - want)]


def version_tuple(text):
    return tuple(int(part) for part in text.split("."))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--objdump", required=True, help="llvm-objdump")
    ap.add_argument("--exports", required=True, help="the .def's names as the Mac exports them, one a line")
    ap.add_argument("--install-name", required=True)
    ap.add_argument("--load", action="append", default=[], help="a library it must load; no others")
    ap.add_argument("--min-macos", required=True)
    ap.add_argument("dylib")
    a = ap.parse_args()

    def objdump(*args):
        return subprocess.run([a.objdump, "--macho", *args, a.dylib],
                              check=True, capture_output=True, text=True).stdout

    header, commands = load_commands(objdump("--private-headers"))
    exports = exports_trie(objdump("--exports-trie"))
    errors = []

    if header[:2] != ["MH_MAGIC_64", "X86_64"] or "DYLIB" not in header:
        errors.append("header: " + " ".join(header) + ", want MH_MAGIC_64 X86_64 ... DYLIB")

    ids = [fields.get("name") for cmd, fields in commands if cmd == "LC_ID_DYLIB"]
    if ids != [a.install_name]:
        errors.append(f"install name: {ids}, want {a.install_name}")

    loads = [(cmd, fields.get("name")) for cmd, fields in commands if cmd in DYLIB_COMMANDS]
    names = [name for _, name in loads]
    for cmd, name in loads:
        if cmd != "LC_LOAD_DYLIB":
            errors.append(f"{name} is loaded by {cmd}, want LC_LOAD_DYLIB")
    compare(errors, "load", set(names), set(a.load))
    if len(names) != len(set(names)):
        errors.append("loads a library twice")

    rpaths = [fields.get("path") for cmd, fields in commands if cmd == "LC_RPATH"]
    if rpaths:
        errors.append("has run-paths of its own: " + ", ".join(rpaths))

    minimums = [fields.get("version") for cmd, fields in commands if cmd == "LC_VERSION_MIN_MACOSX"]
    minimums += [fields.get("minos") for cmd, fields in commands if cmd == "LC_BUILD_VERSION"]
    if len(minimums) != 1 or version_tuple(minimums[0]) != version_tuple(a.min_macos):
        errors.append(f"minimum macOS: {minimums}, want {a.min_macos}")

    compare(errors, "export", exports, listed_exports(a.exports))

    print(f"{a.dylib}: " + " ".join(header))
    print(f"  install name: {', '.join(map(str, ids))}; minimum macOS: {', '.join(map(str, minimums))}")
    print("  exports: " + ", ".join(sorted(exports)))
    for cmd, name in loads:
        print(f"  {cmd} {name}")
    for e in errors:
        print("FAIL " + e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
