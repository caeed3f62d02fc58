#!/usr/bin/python3
"""Checks a release archive made by build-tools/release.sh, and prints the
sizes of its DLLs against their goals.

- it holds exactly the files the build recorded for the release
  (dist/release-files/<target>/<file>.txt), with the debug file of each DLL,
  the Java declaration of each released class and each library's page, under
  one folder named after it;
- the declarations and pages are this tree's, and every relative link of a
  page leads to a file in the archive;
- SHA256SUMS lists every other file, and every sum verifies;
- its libraries are the very files in dist/, which the tests ran;
- every DLL passes pe-check's shipping checks against the debug file beside
  it in the archive (the debug file as recorded with it, the machine its
  folder's target builds for):
  VERSIONINFO of this version, no debug sections, a link to that file (a
  .gnu_debuglink, or a PDB's CodeView record), nothing of ours running
  outside a call;
- every Windows target's stripped DLLs are within their size goals (recorded
  with them);
- the notices carry the licence texts they promise;
- each Mac library has no debug sections and this version as its Mach-O
  current version, in every slice of a universal file;
- README.txt's list of folders names every JVM's of loader/platforms.tsv,
  and it gives the Maven coordinates of this version;
- maven/ is the Maven repository of the same files and the loader
  (maven_repo.py check): every artifact, its checksums, each classifier jar
  holding exactly its folder's files of dist/, for every JVM of
  loader/platforms.tsv.

Run on Debian's Python (the first line), whose macholib reads the Mac
libraries and whose pefile pe-check reads the DLLs with.
"""
import hashlib
import os
import re
import subprocess
import sys
import tempfile
import zipfile

from macholib import mach_o
from macholib.MachO import MachO

import maven_repo
import release_files

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

NOTICE_TEXTS = ["mingw-w64", "GCC RUNTIME LIBRARY EXCEPTION", "Copyright (c) Zig contributors"]


def notice_texts():
    """What the notices must carry: the fixed texts, every library notice's
    heading and the first line of each file its notice includes."""
    texts = list(NOTICE_TEXTS)
    for _, section in release_files.notices(ROOT):
        texts.append(section.split("\n", 1)[0])
        for path in re.findall(r"@FILE:([^@\s]+)@", section):
            with open(path) as f:
                texts.append(f.readline().strip())
    return texts


def expected_files(records, version):
    files = {"README.txt", "THIRD-PARTY-NOTICES.txt", "SHA256SUMS"}
    files.update("maven/" + f for f in maven_repo.expected_files(version, ROOT))
    files.update(release_files.documents(ROOT))
    for (target, file), fields in records.items():
        files.add(f"{target}/{file}")
        if "debug" in fields:
            files.add(f"debug/{target}/{fields['debug']}")
    return files


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def check_sums(folder, names, errors):
    listed = {}
    with open(os.path.join(folder, "SHA256SUMS")) as f:
        for line in f:
            digest, name = line.rstrip("\n").split("  ", 1)
            listed[name] = digest
    if set(listed) != names - {"SHA256SUMS"}:
        errors.append("SHA256SUMS does not list exactly the other files")
    for name, digest in sorted(listed.items()):
        if name in names and sha256(os.path.join(folder, name)) != digest:
            errors.append(f"SHA256SUMS: {name} does not verify")


def check_documents(folder, names, errors):
    link = re.compile(r"\]\((?!https?:|#|mailto:)([^)\s#]+)")
    for document in release_files.documents(ROOT):
        if document not in names:
            continue
        path = os.path.join(folder, document)
        if sha256(path) != sha256(os.path.join(ROOT, document)):
            errors.append(f"{document} is not the tree's")
        if document.endswith(".md"):
            with open(path, encoding="utf-8") as f:
                for target in link.findall(f.read()):
                    if os.path.normpath(os.path.join(os.path.dirname(document), target)) not in names:
                        errors.append(f"{document}: its link {target} leads to no file in the archive")


def check_mac(folder, library, version, errors):
    """Each slice (a thin file being one) has no debug sections and one
    LC_ID_DYLIB of this current version; read with Debian's macholib."""
    found, debug = [], False
    for header in MachO(os.path.join(folder, library)).headers:
        for lc, command, data in header.commands:
            if lc.cmd == mach_o.LC_ID_DYLIB:
                found.append(str(command.current_version))
            elif lc.cmd in (mach_o.LC_SEGMENT, mach_o.LC_SEGMENT_64):
                debug |= command.segname.rstrip(b"\0") == b"__DWARF"
                debug |= any(section.sectname.startswith(b"__debug") for section in data)
    if debug:
        errors.append(f"{library}: debug sections shipped")
    if not found or any(v != version for v in found):
        errors.append(f"{library}: current versions {found}, want {version}")


def main():
    archive = sys.argv[1]
    with open(os.path.join(ROOT, "VERSION")) as f:
        version = f.readline().strip()
    name = f"lullwatch-natives-{version}"
    errors = []
    if os.path.basename(archive) != name + ".zip":
        errors.append(f"{archive} is not named {name}.zip")

    with zipfile.ZipFile(archive) as z, tempfile.TemporaryDirectory() as tmp:
        entries = z.namelist()
        outside = [e for e in entries if not e.startswith(name + "/")]
        if outside:
            errors.append("entries outside " + name + "/: " + ", ".join(outside))
        names = {e[len(name) + 1:] for e in entries} - {""}
        records = release_files.records(ROOT)
        want = expected_files(records, version)
        if names != want:
            for e in sorted(want - names):
                errors.append(f"missing: {e}")
            for e in sorted(names - want):
                errors.append(f"unexpected: {e}")
        z.extractall(tmp)
        folder = os.path.join(tmp, name)

        check_sums(folder, names, errors)
        for e in sorted(names):
            if e.startswith(("windows-", "macos-", "debug/", "maven/")):
                dist = os.path.join(ROOT, "dist", e)
                if not os.path.exists(dist) or sha256(dist) != sha256(os.path.join(folder, e)):
                    errors.append(f"{e} is not the file in dist/")

        check_documents(folder, names, errors)
        errors += maven_repo.check(os.path.join(folder, "maven"), ROOT)
        with open(os.path.join(folder, "README.txt")) as f:
            coordinates = f"{maven_repo.GROUP}:{maven_repo.ARTIFACT}:{version}"
            if coordinates not in f.read():
                errors.append(f"README.txt does not give the Maven coordinates {coordinates}")
        listed = release_files.folders(ROOT)
        errors += [f"README.txt lists no folder {p['folder']}/, which loader/platforms.tsv names for "
                   f"{p['os']} {p['arch']}" for p in release_files.platforms(ROOT) if p["folder"] not in listed]

        sizes = {}
        for (target, dll), fields in records.items():
            if dll.endswith(".dll"):
                path = os.path.join(folder, target, dll)
                if not os.path.exists(path):
                    continue
                sizes[target, dll] = os.path.getsize(path)
                debug = os.path.join(folder, "debug", target, fields["debug"])
                check = subprocess.run(
                    [os.path.join(ROOT, "build-tools", "internal", "pe-check.py"),
                     "--target", target, "--version", version,
                     "--debug-file", debug, "--machine-roots", fields["machine-roots"],
                     # Exports and exact imports are each library's own PE check's.
                     *[arg for allowed in fields.get("allow-imports", "").split() for arg in ("--allow", allowed)],
                     path],
                    capture_output=True, text=True)
                print(check.stdout.replace(folder + "/", ""), end="")
                if check.returncode != 0:
                    errors.append(f"{target}/{dll}: pe-check failed")

        with open(os.path.join(folder, "THIRD-PARTY-NOTICES.txt")) as f:
            notices = f.read()
        for text in notice_texts():
            if text not in notices:
                errors.append(f"THIRD-PARTY-NOTICES.txt lacks '{text}'")
        for (target, library) in records:
            if library.endswith(".dylib") and f"{target}/{library}" in names:
                check_mac(folder, f"{target}/{library}", version, errors)

    # The most each stripped DLL may weigh, on every Windows target, as its
    # build states it.
    goals = {dll: int(r["size-goal"]) for (target, dll), r in records.items() if "size-goal" in r}
    targets = sorted({target for target, _ in sizes})
    print(f"\n{'stripped size':<18}{'goal':>8}" + "".join(f"{t:>15}" for t in targets))
    for dll, goal in sorted(goals.items(), key=lambda item: item[1]):
        row = [sizes.get((t, dll)) for t in targets]
        verdict = "  ok" if all(s is None or s <= goal for s in row) else "  OVER"
        print(f"{dll:<18}{goal:>8}" + "".join(f"{s or '-':>15}" for s in row) + verdict)
        for t, s in zip(targets, row):
            if s is not None and s > goal:
                errors.append(f"{t}/{dll} is {s} bytes, over its goal of {goal}")

    for e in errors:
        print("FAIL " + e)
    print(f"release check of {os.path.basename(archive)}: " + ("failed" if errors else "passed"))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
