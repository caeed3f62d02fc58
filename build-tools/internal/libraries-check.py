#!/usr/bin/env python3
"""Checks that README.md's table of libraries (its table whose first column
is headed "library") has exactly one row for each library folder, jni/*/
with a CMakeLists.txt, named as the folder is, and that each row's page
link leads to a file that exists.

    libraries-check.py [ROOT]
"""
import glob
import os
import re
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TABLE_FILE = "README.md"
LINK = re.compile(r"\]\(([^)\s#]+)\)")


def table_rows(readme):
    """[(library, [page link, ...])] of the table's rows, in order."""
    rows, in_table = [], False
    for line in readme.splitlines():
        if re.match(r"\|\s*library\s*\|", line):
            in_table = True
        elif in_table and not line.startswith("|"):
            break
        elif in_table and not re.match(r"\|[\s|:-]+\|?$", line):
            cells = [c.strip() for c in line.strip("|").split("|")]
            rows.append((cells[0].strip("`"), LINK.findall(cells[-1])))
    return rows


def main():
    with open(os.path.join(ROOT, TABLE_FILE), encoding="utf-8") as f:
        rows = table_rows(f.read())
    folders = sorted(os.path.basename(os.path.dirname(p)) for p in glob.glob(os.path.join(ROOT, "jni", "*", "CMakeLists.txt")))
    named = [name for name, _ in rows]
    problems = []
    if not rows:
        problems.append(f"{TABLE_FILE} has no table headed 'library'")
    for folder in folders:
        if folder not in named:
            problems.append(f"{TABLE_FILE}'s table of libraries has no row for jni/{folder}/")
    for name in sorted(set(named)):
        if named.count(name) > 1:
            problems.append(f"{TABLE_FILE}'s table of libraries has {named.count(name)} rows for {name}")
        if name not in folders:
            problems.append(f"{TABLE_FILE}'s table of libraries has a row for {name}, but there is no jni/{name}/")
    for name, links in rows:
        if not links:
            problems.append(f"{TABLE_FILE}: the row of {name} links no page")
        for link in links:
            if not os.path.isfile(os.path.join(ROOT, os.path.dirname(TABLE_FILE), link)):
                problems.append(f"{TABLE_FILE}: the row of {name} links {link}, which is no file")
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        return 1
    print(f"{TABLE_FILE}'s table of libraries: one row for each of {len(folders)} folders of jni/, each page there")
    return 0


if __name__ == "__main__":
    sys.exit(main())
