#!/usr/bin/env python3
"""Whether an unpacked tree in the cache still holds what it was made from,
file by file, by SHA-256: nothing in the tree vouches for itself, and the
answer depends on no tool's messages or language.

    tree-check.py ARCHIVE TREE [PATTERN...]
        TREE against ARCHIVE (.tgz, .tar.*, .whl, .zip, .deb), which the caller
        has checked against its pin, or against a folder made afresh: every
        regular file by content, every link by target, and nothing more
        (folders, times, modes and owners aside: a user's umask). With
        PATTERNs (shell-style, "*" crossing "/"), only the archive's files
        that match one are expected, for a tree unpacked in part.
    tree-check.py --manifest MANIFEST TREE FILE...
        each FILE (a path under TREE) against MANIFEST's line for it
        (sha256sum's format, paths relative to TREE); a FILE it does not
        list yet is added to it, under a lock, as it is now (for a cache
        whose files are made by the program that uses them, when it first
        makes them).

Prints what differs, "PATH changed; PATH missing; PATH added" (the first 20),
and exits 1; 0 when all is as expected, 2 when ARCHIVE cannot be read.
"""
import fcntl
import fnmatch
import hashlib
import io
import os
import sys
import tarfile
import zipfile
from concurrent.futures import ThreadPoolExecutor


def digest(stream):
    h = hashlib.sha256()
    for block in iter(lambda: stream.read(1 << 20), b""):
        h.update(block)
    return h.hexdigest()


def deb_data(path):
    """The data.tar member of a Debian package (an ar archive), as a file."""
    with open(path, "rb") as f:
        data = f.read()
    pos = 8
    while data.startswith(b"!<arch>\n") and pos < len(data):
        name = data[pos:pos + 16].decode().strip().rstrip("/")
        size = int(data[pos + 48:pos + 58].decode().strip())
        if name.startswith("data.tar"):
            return io.BytesIO(data[pos + 60:pos + 60 + size])
        pos += 60 + size + (size & 1)
    raise tarfile.TarError("no data.tar member: not a Debian package")


def archive_entries(path):
    """{relative path: digest} of ARCHIVE's files; a link's digest is its target."""
    entries = {}
    if os.path.isdir(path):
        return {p: file_digest(os.path.join(path, p)) for p in tree_files(path)}
    if zipfile.is_zipfile(path):
        with zipfile.ZipFile(path) as z:
            for info in z.infolist():
                if not info.is_dir():
                    with z.open(info) as f:
                        entries[os.path.normpath(info.filename)] = digest(f)
        return entries
    with (tarfile.open(fileobj=deb_data(path)) if path.endswith(".deb") else tarfile.open(path)) as t:
        for member in t:
            name = os.path.normpath(member.name)
            if member.isreg():
                entries[name] = digest(t.extractfile(member))
            elif member.issym():
                entries[name] = "-> " + member.linkname
    return entries


def tree_files(tree):
    """The relative paths of TREE's files and links (not folders)."""
    found = []
    for folder, dirs, files in os.walk(tree):
        for name in files + [d for d in dirs if os.path.islink(os.path.join(folder, d))]:
            found.append(os.path.relpath(os.path.join(folder, name), tree))
    return found


def file_digest(path):
    if os.path.islink(path):
        return "-> " + os.readlink(path)
    with open(path, "rb") as f:
        return digest(f)


def digests(pool, tree, paths):
    """{path: digest} of those of PATHS under TREE that exist, hashed by POOL."""
    present = [p for p in paths if os.path.lexists(os.path.join(tree, p))]
    return zip(present, pool.map(lambda p: file_digest(os.path.join(tree, p)), present))


def compare(expected, have, paths):
    """Problems of PATHS, whose digests are HAVE, against EXPECTED ({path: digest})."""
    problems = []
    for path in sorted(set(expected) | set(paths)):
        if path not in expected:
            problems.append(f"{path} added")
        elif path not in have:
            problems.append(f"{path} missing")
        elif have[path] != expected[path]:
            problems.append(f"{path} changed")
    return problems


def check_manifest(manifest, tree, files):
    paths = [os.path.relpath(os.path.abspath(f), tree) for f in files]
    with open(manifest, "a+") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        lock.seek(0)
        listed = {}
        for line in lock:
            sha, path = line.rstrip("\n").split("  ", 1)
            listed[path] = sha
        known = [p for p in paths if p in listed]
        with ThreadPoolExecutor(os.cpu_count()) as pool:
            problems = compare({p: listed[p] for p in known}, dict(digests(pool, tree, known)), known)
        for path in paths:
            if path not in listed and os.path.isfile(os.path.join(tree, path)):
                lock.write(f"{file_digest(os.path.join(tree, path))}  {path}\n")
                listed[path] = True
    return problems


def main(args):
    if args[0] == "--manifest":
        problems = check_manifest(args[1], os.path.abspath(args[2]), args[3:])
    else:
        archive, tree, patterns = args[0], args[1], args[2:]
        paths = tree_files(tree)
        # The tree is hashed while the archive is read.
        with ThreadPoolExecutor(os.cpu_count()) as pool:
            have = digests(pool, tree, paths)
            try:
                expected = archive_entries(archive)
            except (OSError, tarfile.TarError, zipfile.BadZipFile) as e:
                print(f"{archive} cannot be read: {e}")
                return 2
            if patterns:
                expected = {p: d for p, d in expected.items() if any(fnmatch.fnmatchcase(p, x) for x in patterns)}
            problems = compare(expected, dict(have), paths)
    if problems:
        print("; ".join(problems[:20]) + ("; ..." if len(problems) > 20 else ""))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
