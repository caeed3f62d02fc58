#!/usr/bin/env python3
"""Checks that the tree's pages agree with the tree, one check a command:

  paths        every repository path the tree's own files name exists
  settings     build-tools/settings.md's table names exactly the LULLWATCH_*
               settings the tree reads, each once
  cited-tests  every test the Markdown pages cite exists
  libraries    README.md's table of libraries has one row for each folder of
               jni/, each linking a page that exists
  platforms    README.md's "Which file for which JVM": its table of JVMs is
               loader/platforms.tsv's, row for row, the section names exactly
               the folders the release needs (CMakePresets.json's "release"
               lists: the JVMs' and the universal Mac one), and the Maven
               coordinates it gives name this VERSION
  declarations  every Java block of a library's page is the Java declaration
               it links (host-java/src/), comments left out: the whole class
               where the page says to copy it as it stands, else a part of it

    page-checks.py CHECK [ROOT]
"""
import glob
import os
import re
import subprocess
import sys

import presets


def tracked(root, *patterns):
    listed = subprocess.run(["git", "-C", root, "ls-files", *patterns], capture_output=True, text=True, check=True)
    return listed.stdout.split()


def table_rows(text, header):
    """The cells of each body row of the page's table whose first column is
    headed `header`."""
    rows, in_table = [], False
    for line in text.splitlines():
        if re.match(r"\|\s*%s\s*\|" % header, line):
            in_table = True
        elif in_table and not line.startswith("|"):
            break
        elif in_table and not re.match(r"\|[\s|:-]+\|?$", line):
            rows.append([c.strip() for c in line.strip().strip("|").split("|")])
    return rows


def read(root, rel):
    with open(os.path.join(root, rel), encoding="utf-8") as f:
        return f.read()


# paths: a path is a word that begins with one of the repository's top-level
# folders (or a top-level folder that once was, so that a reference to an old
# place is caught) and goes on with a slash: `guards/jni_guards.h`,
# `build-tools/test.sh`. Words with a placeholder or pattern in them
# (`jni/<library>/`, `dist/*.dll`, `${VAR}`) name no one file and are skipped;
# so are the generated trees (build/, dist/, demo-out/) and fuzzing corpora.
# A path may also be one from the naming file's own folder, as a library's
# CMakeLists.txt names its sources (`tests/…` of the library); a Markdown
# page's relative links are followed from the page's own folder.
FORMER = {"docs", "tests", "testing", "bench", "soak", "fuzz", "demos", "standins", "holders"}
# build-tools/adding-a-library.md's example of a new library, which the tree
# does not hold: a path with a part foo, foo.* or foo_* (its files), or Foo.java.
EXAMPLE = re.compile(r"(^|/)(foo([._][\w.]*)?|Foo\.java)(/|$)")
TEXT = (".md", ".txt", ".in", ".cmake", ".sh", ".py", ".json", ".cpp", ".h", ".c", ".mm", ".java", ".def", ".conf",
        ".supp", ".gitignore", "run")


def check_paths(root):
    files = tracked(root)
    tops = {f.split("/", 1)[0] for f in files if "/" in f and not f.startswith(".")} | FORMER | {".ci"}
    link = re.compile(r"\]\((?!https?:|#|mailto:)([^)\s#]+)")
    word = re.compile(r"(?<![\w./$<{-])((?:%s)/[\w.+-][\w./+-]*)" % "|".join(re.escape(t) for t in sorted(tops)))
    problems = []
    for rel in files:
        if "/corpus/" in rel or not rel.endswith(TEXT):
            continue
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                for match in word.finditer(line):
                    path = match.group(1).rstrip(".,:;")
                    after = line[match.end():match.end() + 1]
                    if after and after in "<*${[" or EXAMPLE.search(path):
                        continue  # a pattern, placeholder or example, not one path
                    if not any(os.path.exists(os.path.join(root, base, path)) for base in ("", os.path.dirname(rel))):
                        problems.append(f"no such path: {rel}:{number}: {path}")
                if rel.endswith(".md"):
                    for match in link.finditer(line):
                        target = os.path.normpath(os.path.join(root, os.path.dirname(rel), match.group(1)))
                        if not os.path.exists(target):
                            problems.append(f"no such path: {rel}:{number}: link {match.group(1)}")
    return problems, f"path check: {len(files)} files read, " + (
        f"{len(problems)} paths missing" if problems else "every path named exists")


# settings: every variable a script takes from the environment (`$LULLWATCH_X`,
# `${LULLWATCH_X...}` in a shell script, `$ENV{LULLWATCH_X}` in CMake) and every
# typed CMake cache variable (`set(LULLWATCH_X ... CACHE PATH|FILEPATH|STRING|BOOL
# ...)`, `option(LULLWATCH_X`). The table is the page's one whose first column
# is headed "setting".
SETTINGS_PAGE = "build-tools/settings.md"
SHELL_READ = re.compile(r"\$\{?(LULLWATCH_[A-Z0-9_]+)")
CMAKE_READ = re.compile(r"\$ENV\{(LULLWATCH_[A-Z0-9_]+)\}"
                        r"|\bset\((LULLWATCH_[A-Z0-9_]+)\s[^)]*\bCACHE\s+(?:PATH|FILEPATH|STRING|BOOL)\b"
                        r"|\boption\((LULLWATCH_[A-Z0-9_]+)")


def check_settings(root):
    read_by = {}
    for rel in tracked(root):
        if rel.endswith(".sh"):
            pattern = SHELL_READ
        elif rel.endswith(".cmake") or os.path.basename(rel) == "CMakeLists.txt":
            pattern = CMAKE_READ
        else:
            continue
        for match in pattern.finditer(read(root, rel)):
            read_by.setdefault(next(g for g in match.groups() if g), rel)
    rows = [m.group(1) for cells in table_rows(read(root, SETTINGS_PAGE), "setting")
            for m in [re.match(r"`(LULLWATCH_[A-Z0-9_]+)`", cells[0])] if m]
    problems = [f"{SETTINGS_PAGE}'s table of settings lacks {name}, which {where} reads"
                for name, where in sorted(read_by.items()) if name not in rows]
    problems += [f"{SETTINGS_PAGE}'s table of settings names {name}, which nothing reads"
                 for name in rows if name not in read_by]
    problems += [f"{SETTINGS_PAGE}'s table of settings names {name} twice"
                 for name in sorted(set(rows)) if rows.count(name) > 1]
    if not rows:
        problems.append(f"{SETTINGS_PAGE} has no table of settings (a table whose first column is headed 'setting')")
    return problems, f"{SETTINGS_PAGE}'s table names the {len(rows)} settings the tree reads"


# cited-tests: a citation is a name in backticks of one of these shapes
#   `Suite.Name`     a GoogleTest test (both parts start with a capital and the
#                    name has a small letter: `Integer.MIN_VALUE` is no test)
#   `Suite.*`        every test of a GoogleTest suite: the suite must have one
#   `ClassTest.name` a JUnit test method (the class's name ends in Test)
#   `ClassTest`      a JUnit test class or a GoogleTest suite
# and the tests are read from the sources of jni/<library>/tests/: TEST, TEST_F
# and TEST_P in C++ and Objective-C++, methods annotated @Test,
# @ParameterizedTest or @RepeatedTest in Java.
GTEST = re.compile(r"\bTEST(?:_F|_P)?\s*\(\s*(\w+)\s*,\s*(\w+)\s*\)")
JUNIT_ANNOTATION = re.compile(r"^\s*@(Test|ParameterizedTest|RepeatedTest)\b")
JAVA_METHOD = re.compile(r"\b(\w+)\s*\(")
CITATION = re.compile(r"`([A-Z]\w*\.(?:[A-Z]\w*[a-z]\w*|\*)|[A-Z]\w*Test\.[a-z]\w*|[A-Z]\w*Test)`")


def source_tests(root):
    """{"Suite.Name"} of every GoogleTest test and JUnit test method, the libraries' and the loader's."""
    found = set()
    paths = [path for tests in (("jni", "*", "tests"), ("loader", "tests"))
             for path in glob.glob(os.path.join(root, *tests, "**", "*"), recursive=True)]
    for path in paths:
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


def check_cited_tests(root):
    known = source_tests(root)
    suites = {name.split(".", 1)[0] for name in known}
    problems, cited = [], 0
    for rel in sorted(tracked(root, "*.md")):
        for number, line in enumerate(read(root, rel).splitlines(), 1):
            for name in CITATION.findall(line):
                cited += 1
                suite, _, test = name.partition(".")
                if not (suite in suites if test in ("", "*") else name in known):
                    problems.append(f"no such test: {rel}:{number}: {name}")
    if not known:
        problems.append("no test found in jni/*/tests/")
    return problems, (f"cited tests: {cited} citations, {len(known)} tests in the sources, "
                      + (f"{len(problems)} cite no test" if problems else "every cited test exists"))


# libraries: a library is a folder jni/*/ with a CMakeLists.txt; README.md's
# table of libraries is its table whose first column is headed "library".
LIBRARIES_PAGE = "README.md"
LINK = re.compile(r"\]\(([^)\s#]+)\)")


def check_libraries(root):
    rows = [(cells[0].strip("`"), LINK.findall(cells[-1]))
            for cells in table_rows(read(root, LIBRARIES_PAGE), "library")]
    folders = sorted(os.path.basename(os.path.dirname(p)) for p in glob.glob(os.path.join(root, "jni", "*", "CMakeLists.txt")))
    named = [name for name, _ in rows]
    problems = []
    if not rows:
        problems.append(f"{LIBRARIES_PAGE} has no table headed 'library'")
    problems += [f"{LIBRARIES_PAGE}'s table of libraries has no row for jni/{folder}/"
                 for folder in folders if folder not in named]
    for name in sorted(set(named)):
        if named.count(name) > 1:
            problems.append(f"{LIBRARIES_PAGE}'s table of libraries has {named.count(name)} rows for {name}")
        if name not in folders:
            problems.append(f"{LIBRARIES_PAGE}'s table of libraries has a row for {name}, but there is no jni/{name}/")
    for name, links in rows:
        if not links:
            problems.append(f"{LIBRARIES_PAGE}: the row of {name} links no page")
        problems += [f"{LIBRARIES_PAGE}: the row of {name} links {link}, which is no file" for link in links
                     if not os.path.isfile(os.path.join(root, os.path.dirname(LIBRARIES_PAGE), link))]
    return problems, f"{LIBRARIES_PAGE}'s table of libraries: one row for each of {len(folders)} folders of jni/, each page there"


# platforms: README.md's section "Which file for which JVM" names (as
# `folder/`) exactly the release folders; in it, the table whose first column
# is headed "JVM on" gives, for each JVM, its OS (the table's `os` in words:
# Windows, macOS), its `os.arch`, its classifier and its folder of the
# archive; every version in the coordinates and POM snippets of the page
# (`com.lullwatch:lullwatch-natives:<version>`, `<version>...</version>`) is VERSION's.
PLATFORMS_PAGE = "README.md"


def check_platforms(root):
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import maven_repo
    import release_files
    text = read(root, PLATFORMS_PAGE)
    section = re.search(r"^## Which file for which JVM\n(.*?)(?=^## )", text, re.M | re.S)
    section = section.group(1) if section else ""
    table = [(cells[0].lower(), cells[1].strip("`"), cells[3].strip("`").rstrip("/"), cells[2].strip("`"))
             for cells in table_rows(section, "JVM on") if len(cells) == 4]
    want = [(p["os"], p["arch"], p["folder"], p["classifier"]) for p in release_files.platforms(root)]
    problems = []
    if table != want:
        problems.append(f"{PLATFORMS_PAGE}'s table of JVMs (headed 'JVM on') is not loader/platforms.tsv's rows, in its "
                        f"order: the page has {table}, loader/platforms.tsv {want}")
    # A folder of dist/ is named for its target: os-cpu.
    named = set(re.findall(r"`([a-z0-9]+-[a-z0-9-]+)/`", section))
    required = set(presets.lists(root)["RELEASE_FOLDERS"])
    problems += [f"{PLATFORMS_PAGE} tells a JVM to take {folder}/, which the release does not need"
                 for folder in sorted(named - required)]
    problems += [f"{PLATFORMS_PAGE}'s \"Which file for which JVM\" does not name {folder}/, which the release needs"
                 for folder in sorted(required - named)]
    version = maven_repo.version(root)
    coordinates = re.findall(r"%s:%s:([^:\s\"`]+)" % (re.escape(maven_repo.GROUP), re.escape(maven_repo.ARTIFACT)), text)
    versions = coordinates + re.findall(r"<version>([^<]*)</version>", text)
    problems += [f"{PLATFORMS_PAGE} names version {v} of {maven_repo.ARTIFACT}, not VERSION's {version}"
                 for v in sorted(set(versions)) if v != version]
    if not coordinates:
        problems.append(f"{PLATFORMS_PAGE} gives no coordinates {maven_repo.GROUP}:{maven_repo.ARTIFACT}:{version}")
    return problems, (f"{PLATFORMS_PAGE}'s table of JVMs is loader/platforms.tsv's {len(want)} rows; "
                      f"it names the {len(required)} folders the release needs; its {len(versions)} versions of {maven_repo.ARTIFACT} are VERSION's")


JAVA_BLOCK = re.compile(r"^```java\n(.*?)^```", re.M | re.S)
DECLARATION_LINK = re.compile(r"\]\(((?:\.\./)*host-java/src/[^)\s]+\.java)\)")


def java_tokens(text):
    """Java source as the compiler reads it, comments left out and every run
    of white space one space."""
    text = re.sub(r"/\*.*?\*/|//[^\n]*", " ", text, flags=re.S)
    return " ".join(text.split())


def check_declarations(root):
    problems, blocks = [], 0
    for page in tracked(root, "jni/*/*.md"):
        text = read(root, page)
        found = JAVA_BLOCK.findall(text)
        if not found:
            continue
        links = DECLARATION_LINK.findall(text)
        if not links:
            problems.append(f"{page}: Java blocks, but no link to their declaration in host-java/src/")
            continue
        source = os.path.normpath(os.path.join(os.path.dirname(page), links[0]))
        declaration = java_tokens(read(root, source))
        whole = "as it stands" in text
        for block in found:
            blocks += 1
            shown = java_tokens(block)
            if whole and shown != declaration:
                problems.append(f"{page}: its Java block is not {source} as it stands (comments aside)")
            elif not whole and shown not in declaration:
                problems.append(f"{page}: its Java block is no part of {source} (comments aside)")
    return problems, f"{blocks} Java blocks of the libraries' pages: each the declaration it links"


CHECKS = {"paths": check_paths, "settings": check_settings, "cited-tests": check_cited_tests,
          "libraries": check_libraries, "platforms": check_platforms,
          "declarations": check_declarations}


def main(args):
    if not args or args[0] not in CHECKS or len(args) > 2:
        sys.exit(__doc__)
    root = args[1] if len(args) > 1 else os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    problems, summary = CHECKS[args[0]](root)
    for problem in problems:
        print(problem)
    print(summary if not problems else f"{args[0]}: {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
