#!/usr/bin/env python3
"""Checks that every repository path the tree's own files name exists.

A path here is a word that begins with one of the repository's top-level
folders (or a top-level folder that once was, so that a reference to an old
place is caught) and goes on with a slash: `guards/jni_guards.h`,
`build-tools/test.sh`. Words with a placeholder or pattern in them
(`jni/<library>/`, `dist/*.dll`, `${VAR}`) name no one file and are skipped;
so are the generated trees (build/, dist/, demo-out/) and fuzzing corpora.
A path may also be one from the naming file's own folder, as a library's
CMakeLists.txt names its sources (`tests/…` of the library); a Markdown
page's relative links are followed from the page's own folder.

    path-check.py [ROOT]
"""
import os
import re
import subprocess
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# Top-level folders of earlier layouts: a path into one of them is stale.
FORMER = {"docs", "tests", "testing", "bench", "soak", "fuzz", "demos", "fakes"}
# build-tools/adding-a-library.md's example of a new library, which the tree does not
# hold: a path with a part foo, foo.* or foo_* (its files), or Foo.java.
EXAMPLE = re.compile(r"(^|/)(foo([._][\w.]*)?|Foo\.java)(/|$)")
TEXT = (".md", ".txt", ".in", ".cmake", ".sh", ".py", ".json", ".cpp", ".h", ".c", ".mm", ".java", ".def", ".conf", ".supp", ".gitignore", "run")


def main():
    files = subprocess.run(["git", "-C", ROOT, "ls-files"], capture_output=True, text=True, check=True).stdout.split()
    tops = {f.split("/", 1)[0] for f in files if "/" in f and not f.startswith(".")} | FORMER | {".ci"}
    link = re.compile(r"\]\((?!https?:|#|mailto:)([^)\s#]+)")
    word = re.compile(r"(?<![\w./$<{-])((?:%s)/[\w.+-][\w./+-]*)" % "|".join(re.escape(t) for t in sorted(tops)))
    problems = []
    for rel in files:
        if "/corpus/" in rel or not rel.endswith(TEXT):
            continue
        with open(os.path.join(ROOT, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                for match in word.finditer(line):
                    path = match.group(1).rstrip(".,:;")
                    after = line[match.end():match.end() + 1]
                    if after and after in "<*${[" or EXAMPLE.search(path):
                        continue  # a pattern, placeholder or example, not one path
                    if not any(os.path.exists(os.path.join(ROOT, base, path)) for base in ("", os.path.dirname(rel))):
                        problems.append(f"{rel}:{number}: {path}")
                if rel.endswith(".md"):
                    for match in link.finditer(line):
                        target = os.path.normpath(os.path.join(ROOT, os.path.dirname(rel), match.group(1)))
                        if not os.path.exists(target):
                            problems.append(f"{rel}:{number}: link {match.group(1)}")
    for problem in problems:
        print("no such path: " + problem)
    print(f"path check: {len(files)} files read, " + (f"{len(problems)} paths missing" if problems else "every path named exists"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
