#!/usr/bin/env python3
"""Checks that the maintainers' table of settings (build-tools/settings.md) names
exactly the LULLWATCH_* settings the tree reads, each once: every variable a
script takes from the environment (`$LULLWATCH_X`, `${LULLWATCH_X...}` in a
shell script, `$ENV{LULLWATCH_X}` in CMake) and every typed CMake cache variable
(`set(LULLWATCH_X ... CACHE PATH|FILEPATH|STRING|BOOL ...)`, `option(LULLWATCH_X`).
The table is that file's one whose first column is headed "setting".

    settings-check.py [ROOT]
"""
import os
import re
import subprocess
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TABLE_FILE = "build-tools/settings.md"
SHELL_READ = re.compile(r"\$\{?(LULLWATCH_[A-Z0-9_]+)")
CMAKE_READ = re.compile(r"\$ENV\{(LULLWATCH_[A-Z0-9_]+)\}"
                        r"|\bset\((LULLWATCH_[A-Z0-9_]+)\s[^)]*\bCACHE\s+(?:PATH|FILEPATH|STRING|BOOL)\b"
                        r"|\boption\((LULLWATCH_[A-Z0-9_]+)")


def read_settings():
    files = subprocess.run(["git", "-C", ROOT, "ls-files"], capture_output=True, text=True, check=True).stdout.split()
    found = {}
    for rel in files:
        name = os.path.basename(rel)
        if rel.endswith(".sh"):
            pattern = SHELL_READ
        elif rel.endswith(".cmake") or name == "CMakeLists.txt":
            pattern = CMAKE_READ
        else:
            continue
        with open(os.path.join(ROOT, rel), encoding="utf-8") as f:
            for match in pattern.finditer(f.read()):
                found.setdefault(next(g for g in match.groups() if g), rel)
    return found


def table_settings(readme):
    rows, in_table = [], False
    for line in readme.splitlines():
        if re.match(r"\|\s*setting\s*\|", line):
            in_table = True
        elif in_table and not line.startswith("|"):
            break
        elif in_table:
            match = re.match(r"\|\s*`(LULLWATCH_[A-Z0-9_]+)`[^|]*\|", line)
            if match:
                rows.append(match.group(1))
    return rows


def main():
    with open(os.path.join(ROOT, TABLE_FILE), encoding="utf-8") as f:
        rows = table_settings(f.read())
    read = read_settings()
    problems = [f"{TABLE_FILE}'s table of settings lacks {name}, which {where} reads"
                for name, where in sorted(read.items()) if name not in rows]
    problems += [f"{TABLE_FILE}'s table of settings names {name}, which nothing reads" for name in rows if name not in read]
    problems += [f"{TABLE_FILE}'s table of settings names {name} twice" for name in sorted(set(rows)) if rows.count(name) > 1]
    if not rows:
        problems.append(f"{TABLE_FILE} has no table of settings (a table whose first column is headed 'setting')")
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"{TABLE_FILE}'s table names the {len(rows)} settings the tree reads")
    return 0


if __name__ == "__main__":
    sys.exit(main())
