#!/usr/bin/env python3
"""The natives as Maven artifacts: dist/maven/, a Maven repository layout
(what a file:// repository, or `mvn deploy:deploy-file` to a repository
manager, takes), made once every preset of the release has built
(script-lib.sh's make_maven_repo, which build.sh and release.sh run; the
archive carries it):

  com/lullwatch/lullwatch-natives/maven-metadata.xml
  com/lullwatch/lullwatch-natives/<version>/lullwatch-natives-<version>
    .pom                the name, description and licences
    .jar                the loader, com.lullwatch.natives.Natives, with its
                        natives.properties: the classes and resources of
                        the loader's build (LULLWATCH_LOADER_JAR), and a
                        manifest naming the module
    -sources.jar        the loader's sources
    -javadoc.jar        its javadoc
    -<classifier>.jar   one for each row of loader/platforms.tsv: the
                        release files of dist/<folder>/, byte for byte, at
                        com/lullwatch/natives/<folder>/<file>, each with
                        <file>.sha256 beside it (sha256sum's line), and the
                        archive's THIRD-PARTY-NOTICES.txt in META-INF/
  and beside each of those files its .sha1 and .md5, which Maven checks.

The jars are the same bytes wherever they are made (fixed_zip: the commit's
time, a fixed order); javadoc writes no time stamp and speaks English
whatever the machine's locale.

    maven_repo.py make BUILD_TREE   writes dist/maven/ from the loader's
                                    build in BUILD_TREE (a preset with a JVM)
    maven_repo.py check REPOSITORY  checks a repository made so against
                                    dist/ and the tree (release-check.py
                                    runs it on the archive's copy)
    maven_repo.py path CLASSIFIER   prints the path of that classifier's jar
                                    in the repository
    maven_repo.py check-jar REPOSITORY CLASSIFIER
                                    checks that one jar of the repository
                                    against dist/ (the tests that load a
                                    shipped classifier jar first run it)
"""
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

import fixed_zip
import release_files

ROOT = release_files.ROOT
GROUP = "com.lullwatch"
ARTIFACT = "lullwatch-natives"
# The loader's package: its module's name, and the folder of the natives'
# resources (a folder per platform below it, whose hyphen keeps it out of
# the packages, so that ClassLoader.getResource finds it across modules).
PACKAGE = "com.lullwatch.natives"
RESOURCES = PACKAGE.replace(".", "/")
NOTICES = "THIRD-PARTY-NOTICES.txt"
DESCRIPTION = ("The native libraries of the lullwatch Java desktop application (JNI) and their loader, "
               "com.lullwatch.natives.Natives, which picks the file for the running JVM, checks it "
               "against its SHA-256 and loads it. The natives come in one classifier jar for each JVM:")
# The licences of the third-party code in the natives, as the notices name them.
LICENCES = [
    ("GNU Lesser General Public License v2.1", "https://www.gnu.org/licenses/old-licenses/lgpl-2.1.html",
     "spandsp's GSM 06.10 codec, linked statically into gsmbridge.dll of the natives-windows-* jars"),
    ("GNU General Public License v3.0 with the GCC Runtime Library Exception",
     "https://www.gnu.org/licenses/gcc-exception-3.1.html",
     "parts of libgcc in every x86 and x64 DLL, which the exception lets ship under any terms"),
    ("MIT License", "https://opensource.org/licenses/MIT", "Zig's stack probe in every arm64 DLL"),
    ("mingw-w64 runtime licences", "https://www.mingw-w64.org/",
     "the mingw-w64 runtime in every DLL, mostly in the public domain"),
]


def version(root=ROOT):
    with open(os.path.join(root, "VERSION")) as f:
        return f.readline().strip()


def folder_of(v):
    """The artifact's folder of version v in the repository."""
    return f"{GROUP.replace('.', '/')}/{ARTIFACT}/{v}"


def module_of(folder):
    """The automatic module name of a classifier jar."""
    return f"{PACKAGE}.{folder.replace('-', '.')}"


def artifacts(v, root=ROOT):
    """{file name in folder_of(v): classifier folder or None} of every artifact."""
    base = f"{ARTIFACT}-{v}"
    found = {f"{base}.pom": None, f"{base}.jar": None, f"{base}-sources.jar": None, f"{base}-javadoc.jar": None}
    for platform in release_files.platforms(root):
        found[f"{base}-{platform['classifier']}.jar"] = platform["folder"]
    return found


def expected_files(v, root=ROOT):
    """Every path of the repository, relative to its top."""
    metadata = f"{GROUP.replace('.', '/')}/{ARTIFACT}/maven-metadata.xml"
    files = [metadata] + [f"{folder_of(v)}/{name}" for name in artifacts(v, root)]
    return sorted(f + ext for f in files for ext in ("", ".sha1", ".md5"))


def manifest(module, v, title):
    """A jar's manifest; a module name for the jars that go on a class or module path."""
    lines = ["Manifest-Version: 1.0"] + ([f"Automatic-Module-Name: {module}"] if module else []) + [
        f"Implementation-Title: {title}", f"Implementation-Version: {v}"]
    return ("\r\n".join(lines) + "\r\n\r\n").encode()


def tree_entries(folder, prefix=""):
    """(name, bytes) of every file under folder, in name order."""
    found = []
    for d, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(d, name)
            with open(path, "rb") as f:
                found.append((prefix + os.path.relpath(path, folder).replace(os.sep, "/"), f.read()))
    return sorted(found)


def natives_entries(folder, root=ROOT):
    """The entries of a classifier jar below META-INF: each release file of
    dist/<folder>/ and its SHA-256 line."""
    files = sorted(file for (target, file) in release_files.records(root) if target == folder)
    if not files:
        sys.exit(f"maven: nothing of {folder}/ is built for the release (loader/platforms.tsv has a row for it); "
                 "run build-tools/build.sh first")
    found = []
    for file in files:
        with open(os.path.join(root, "dist", folder, file), "rb") as f:
            data = f.read()
        found.append((f"{RESOURCES}/{folder}/{file}", data))
        found.append((f"{RESOURCES}/{folder}/{file}.sha256", f"{hashlib.sha256(data).hexdigest()}  {file}\n".encode()))
    return found


def pom(v, root=ROOT):
    def x(text):
        return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")

    jvms = "; ".join(f"{p['classifier']} for {p['os']} {p['arch']}" for p in release_files.platforms(root))
    licences = "".join(
        f"    <license>\n      <name>{x(name)}</name>\n      <url>{x(url)}</url>\n"
        f"      <distribution>repo</distribution>\n      <comments>{x(comment)}; "
        f"META-INF/{NOTICES} of the natives-* jars holds the texts</comments>\n    </license>\n"
        for name, url, comment in LICENCES)
    return (f"""<?xml version="1.0" encoding="UTF-8"?>
<project xmlns="http://maven.apache.org/POM/4.0.0" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
         xsi:schemaLocation="http://maven.apache.org/POM/4.0.0 https://maven.apache.org/xsd/maven-4.0.0.xsd">
  <modelVersion>4.0.0</modelVersion>
  <groupId>{GROUP}</groupId>
  <artifactId>{ARTIFACT}</artifactId>
  <version>{v}</version>
  <packaging>jar</packaging>
  <name>lullwatch natives</name>
  <description>{x(DESCRIPTION)} {x(jvms)}.</description>
  <licenses>
{licences}  </licenses>
</project>
""").encode()


def metadata(v, epoch):
    updated = time.strftime("%Y%m%d%H%M%S", time.gmtime(epoch))
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<metadata>
  <groupId>{GROUP}</groupId>
  <artifactId>{ARTIFACT}</artifactId>
  <versioning>
    <latest>{v}</latest>
    <release>{v}</release>
    <versions>
      <version>{v}</version>
    </versions>
    <lastUpdated>{updated}</lastUpdated>
  </versioning>
</metadata>
""".encode()


def cache_value(build_tree, name):
    with open(os.path.join(build_tree, "CMakeCache.txt")) as f:
        for line in f:
            m = re.match(rf"{name}:\w+=(.*)$", line.rstrip("\n"))
            if m:
                return m.group(1)
    sys.exit(f"maven: {build_tree} has no {name}; is it the build tree of a preset with a JVM?")


def javadoc(jdk, out, root=ROOT):
    # No index, so no search: the search brings a copy of jQuery UI that
    # Debian's JDK 17 updates change (17.0.15 and 17.0.19 differ), while the
    # pages of two classes are the same bytes from each.
    subprocess.run([os.path.join(jdk, "bin", "javadoc"), "-quiet", "-notimestamp", "-noindex", "-locale", "en_US",
                    "-encoding", "UTF-8", "-docencoding", "UTF-8", "-charset", "UTF-8", "--release", "8",
                    "-Xdoclint:all", "-Werror", "-d", out, "-sourcepath", os.path.join(root, "loader", "src"), PACKAGE],
                   check=True, env={**os.environ, "LC_ALL": "C.UTF-8", "TZ": "UTC"})


def make(build_tree, root=ROOT):
    v = version(root)
    epoch = release_files.epoch(root)
    built = cache_value(build_tree, "LULLWATCH_LOADER_JAR")
    if not os.path.isfile(built):
        sys.exit(f"maven: no {built}; build the target loader of {build_tree}")
    # The loader's classes and resources, from the plain jar of its build.
    with zipfile.ZipFile(built) as z:
        classes = sorted((n, z.read(n)) for n in z.namelist() if not n.endswith("/") and not n.startswith("META-INF/"))
    notices = release_files.text(NOTICES, root).encode()
    repository = os.path.join(root, "dist", "maven")
    shutil.rmtree(repository, ignore_errors=True)
    artifact_dir = os.path.join(repository, folder_of(v))
    os.makedirs(artifact_dir)
    title = "lullwatch natives loader"
    with tempfile.TemporaryDirectory() as docs:
        javadoc(cache_value(build_tree, "LULLWATCH_JDK_HOME"), docs, root)
        contents = {"-javadoc.jar": [("META-INF/MANIFEST.MF", manifest(None, v, title + " (javadoc)"))]
                    + tree_entries(docs)}
    contents[".jar"] = [("META-INF/MANIFEST.MF", manifest(PACKAGE, v, title))] + classes
    contents["-sources.jar"] = [("META-INF/MANIFEST.MF", manifest(None, v, title + " (sources)"))] \
        + tree_entries(os.path.join(root, "loader", "src"))
    for name, folder in artifacts(v, root).items():
        path = os.path.join(artifact_dir, name)
        if name.endswith(".pom"):
            with open(path, "wb") as f:
                f.write(pom(v, root))
        elif folder:
            fixed_zip.write(path, [("META-INF/MANIFEST.MF", manifest(module_of(folder), v, f"lullwatch natives, {folder}")),
                                   (f"META-INF/{NOTICES}", notices)] + natives_entries(folder, root), epoch)
        else:
            fixed_zip.write(path, contents[name[len(f"{ARTIFACT}-{v}"):]], epoch)
    with open(os.path.join(repository, os.path.dirname(folder_of(v)), "maven-metadata.xml"), "wb") as f:
        f.write(metadata(v, epoch))
    for rel in expected_files(v, root):
        if not rel.endswith((".sha1", ".md5")):
            with open(os.path.join(repository, rel), "rb") as f:
                data = f.read()
            for ext, digest in ((".sha1", hashlib.sha1), (".md5", hashlib.md5)):
                with open(os.path.join(repository, rel + ext), "w") as f:
                    f.write(digest(data).hexdigest())
    print(f"maven: {os.path.relpath(repository, root)}/{folder_of(v)}/: "
          + ", ".join(f"{name} ({os.path.getsize(os.path.join(artifact_dir, name))} bytes)"
                      for name in artifacts(v, root)))


def check(repository, root=ROOT):
    """The problems of the repository at that path: not exactly the expected
    files; a checksum that does not verify; a classifier jar whose natives
    are not the release files of its folder in dist/, byte for byte, with
    their SHA-256 beside; a jar without its module name; a loader whose
    natives.properties names another version."""
    v = version(root)
    problems = []
    present = sorted(os.path.relpath(os.path.join(d, f), repository).replace(os.sep, "/")
                     for d, _, names in os.walk(repository) for f in names)
    want = expected_files(v, root)
    problems += [f"maven: missing {f}" for f in want if f not in present]
    problems += [f"maven: unexpected {f}" for f in present if f not in want]
    for rel in present:
        for ext, digest in ((".sha1", hashlib.sha1), (".md5", hashlib.md5)):
            if rel.endswith(ext) and rel[:-len(ext)] in present:
                with open(os.path.join(repository, rel[:-len(ext)]), "rb") as f, \
                        open(os.path.join(repository, rel)) as g:
                    if digest(f.read()).hexdigest() != g.read().strip():
                        problems.append(f"maven: {rel} does not verify")
    for name, folder in artifacts(v, root).items():
        if os.path.exists(os.path.join(repository, folder_of(v), name)):
            problems += jar_problems(repository, name, folder, v, root)
    return problems


def jar_problems(repository, name, folder, v, root=ROOT):
    """The problems of the artifact `name` of the repository (check's), whose
    classifier carries dist/<folder>/ (None for the loader's own)."""
    path = os.path.join(repository, folder_of(v), name)
    if not name.endswith(".jar") or name.endswith(("-sources.jar", "-javadoc.jar")):
        return []
    with zipfile.ZipFile(path) as z:
        entries = {n: z.read(n) for n in z.namelist()}
    problems = []
    module = module_of(folder) if folder else PACKAGE
    if f"Automatic-Module-Name: {module}" not in entries.get("META-INF/MANIFEST.MF", b"").decode():
        problems.append(f"maven: {name} does not name its module {module}")
    if folder:
        natives = {n: d for n, d in entries.items() if not n.startswith("META-INF/")}
        if natives != dict(natives_entries(folder, root)):
            problems.append(f"maven: {name} does not hold exactly the release files of dist/{folder}/ "
                            "with their SHA-256")
        if f"META-INF/{NOTICES}" not in entries:
            problems.append(f"maven: {name} lacks META-INF/{NOTICES}")
    elif name == f"{ARTIFACT}-{v}.jar":
        properties = entries.get(f"{RESOURCES}/natives.properties", b"").decode()
        if f"version={v}\n" not in properties:
            problems.append(f"maven: {name}'s natives.properties does not name version {v}")
    return problems


def classifier_jar(classifier, root=ROOT):
    """(path in the repository, folder of dist/) of the classifier's jar."""
    v = version(root)
    for name, folder in artifacts(v, root).items():
        if folder and name == f"{ARTIFACT}-{v}-{classifier}.jar":
            return f"{folder_of(v)}/{name}", folder
    sys.exit(f"maven: no classifier {classifier} in loader/platforms.tsv")


def check_jar(repository, classifier, root=ROOT):
    """check's problems of the classifier's jar alone, said with how to make it."""
    path, folder = classifier_jar(classifier, root)
    if not os.path.exists(os.path.join(repository, path)):
        problems = [f"maven: no {path} in {repository}"]
    else:
        problems = jar_problems(repository, os.path.basename(path), folder, version(root), root)
    if problems:
        problems.append(f"maven: {repository} is made from dist/ by build-tools/build.sh (build-tools/test.sh "
                        "makes it before its tests): run it after building dist/" + folder + "/")
    return problems


if __name__ == "__main__":
    if sys.argv[1:2] == ["make"] and len(sys.argv) == 3:
        make(os.path.abspath(sys.argv[2]))
    elif sys.argv[1:2] == ["path"] and len(sys.argv) == 3:
        print(classifier_jar(sys.argv[2])[0])
    elif (sys.argv[1:2] == ["check"] and len(sys.argv) == 3) or (sys.argv[1:2] == ["check-jar"] and len(sys.argv) == 4):
        found = check(sys.argv[2]) if sys.argv[1] == "check" else check_jar(sys.argv[2], sys.argv[3])
        for problem in found:
            print(problem)
        sys.exit(1 if found else 0)
    else:
        sys.exit(__doc__)
