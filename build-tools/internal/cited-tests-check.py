#!/usr/bin/env python3
"""Checks that every test the tree's Markdown pages cite exists: every *.md
file git tracks, the READMEs and the libraries' pages.

A citation is a name in backticks of one of these shapes:

  `Suite.Name`     a GoogleTest test (both parts start with a capital and the
                   name has a small letter: `Integer.MIN_VALUE` is no test)
  `Suite.*`        every test of a GoogleTest suite: the suite must have one
  `ClassTest.name` a JUnit test method (the class's name ends in Test)
  `ClassTest`      a JUnit test class or a GoogleTest suite

and the tests are read from the sources of jni/<library>/tests/: TEST,
TEST_F and TEST_P in C++ and Objective-C++, methods annotated @Test,
@ParameterizedTest or @RepeatedTest in Java.

    cited-tests-check.py [ROOT]
"""
import glob
import os
import re
import subprocess
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

GTEST = re.compile(r"\bTEST(?:_F|_P)?\s*\(\s*(\w+)\s*,\s*(\w+)\s*\)")
JUNIT_ANNOTATION = re.compile(r"^\s*@(Test|ParameterizedTest|RepeatedTest)\b")
JAVA_METHOD = re.compile(r"\b(\w+)\s*\(")
CITATION = re.compile(r"`([A-Z]\w*\.(?:[A-Z]\w*[a-z]\w*|\*)|[A-Z]\w*Test\.[a-z]\w*|[A-Z]\w*Test)`")


def tests(root):
    """{"Suite.Name"} of every GoogleTest test and JUnit test method."""
    found = set()
    for path in glob.glob(os.path.join(root, "jni", "*", "tests", "**", "*"), recursive=True):
        if path.endswith((".cpp", ".mm")):
            with open(path, encoding="utf-8") as f:
                found.update(f"{suite}.{name}" for suite, name in GTEST.findall(f.read()))
        elif path.endswith("Test.java"):
            test_class = os.path.basename(path)[:-len(".java")]
            annotated = False
            with open(path, encoding="utf-8") as f:
                for line in f:
                    if JUNIT_ANNOTATION.match(line):
                        annotated = True
                    elif annotated and not line.lstrip().startswith("@"):
                        method = JAVA_METHOD.search(line)
                        if method:
                            found.add(f"{test_class}.{method.group(1)}")
                        annotated = False
    return found


def pages(root):
    listed = subprocess.run(["git", "-C", root, "ls-files", "*.md"], capture_output=True, text=True, check=True)
    return [os.path.join(root, rel) for rel in sorted(listed.stdout.splitlines())]


def main():
    known = tests(ROOT)
    suites = {name.split(".", 1)[0] for name in known}
    problems = []
    cited = 0
    for page in pages(ROOT):
        rel = os.path.relpath(page, ROOT)
        with open(page, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                for name in CITATION.findall(line):
                    cited += 1
                    suite, _, test = name.partition(".")
                    exists = suite in suites if test in ("", "*") else name in known
                    if not exists:
                        problems.append(f"{rel}:{number}: {name}")
    for problem in problems:
        print("no such test: " + problem)
    print(f"cited tests: {cited} citations, {len(known)} tests in the sources, "
          + (f"{len(problems)} cite no test" if problems else "every cited test exists"))
    return 1 if problems or not known else 0


if __name__ == "__main__":
    sys.exit(main())
