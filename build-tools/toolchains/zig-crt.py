#!/usr/bin/env python3
"""A copy of an archive or object of the C runtime that Zig built into its
cache, as a DLL links it: without debug information, and with every archive
member named by its file name alone.

Zig builds mingw-w64's C runtime into its cache the first time a link needs
it, compiling in whatever folder that link ran in, recording each unit's
command line, and naming each archive member by its absolute path in the
cache. lld copies all of that into a DLL's PDB, which would then depend on
where the cache is and on which build came first. The C runtime's own debug
information is no loss: a crash in a JNI library is read in its own code.
Each unit's address-significance table goes too: it numbers the unit's
symbols, which stripping renumbers, and lld then only folds less.

    zig-crt.py OBJCOPY AR IN OUT
"""
import os
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor


def members(data):
    """(name, bytes) of each member of a GNU or COFF archive, in order,
    without the symbol tables (the archiver writes them afresh)."""
    assert data.startswith(b"!<arch>\n")
    pos, longnames = 8, b""
    while pos < len(data):
        header = data[pos:pos + 60]
        name = header[:16].decode().rstrip()
        size = int(header[48:58].decode().strip())
        body = data[pos + 60:pos + 60 + size]
        pos += 60 + size + (size & 1)
        if name in ("/", "/SYM64/", "__.SYMDEF", "__.SYMDEF SORTED"):
            continue
        if name == "//":
            longnames = body
            continue
        if name.startswith("/") and name[1:].isdigit():
            start = int(name[1:])
            name = longnames[start:longnames.index(b"\n", start)].decode()
        yield name.rstrip("/"), body


def is_import(body):
    """Whether an archive member is a short import record (no code, no debug
    information, which objcopy does not read)."""
    return body[:4] == b"\x00\x00\xff\xff"


def main():
    objcopy, ar, source, target = sys.argv[1:]
    with open(source, "rb") as f:
        data = f.read()
    with tempfile.TemporaryDirectory(dir=os.path.dirname(os.path.abspath(target))) as work:
        result = os.path.join(work, "result")
        if not data.startswith(b"!<arch>\n"):
            subprocess.run([objcopy, "--strip-debug", "--remove-section=.llvm_addrsig", source, result], check=True)
        elif not any("/" in name or "\\" in name for name, _ in members(data)):
            shutil.copyfile(source, result)  # an import library: a DLL's name in every member, nothing else
        else:
            names, seen = [], set()
            for name, body in members(data):
                base = os.path.basename(name.replace("\\", "/"))
                unique, n = base, 1
                while unique in seen:  # mingwex holds two units of one name; an import library, one per function
                    n += 1
                    stem, ext = os.path.splitext(base)
                    unique = f"{stem}~{n}{ext}"
                seen.add(unique)
                path = os.path.join(work, unique)
                with open(path, "wb") as f:
                    f.write(body)
                names.append(unique)
            # One objcopy a member, several at once.
            objects = [os.path.join(work, n) for n, (_, body) in zip(names, members(data)) if not is_import(body)]
            with ThreadPoolExecutor(os.cpu_count()) as pool:
                for done in pool.map(lambda path: subprocess.run([objcopy, "--strip-debug", "--remove-section=.llvm_addrsig", path]), objects):
                    done.check_returncode()
            # D: no time stamps, owners or modes in the archive.
            subprocess.run([ar, "rcsD", "--format=gnu", result] + names, cwd=work, check=True)
        os.replace(result, target)


if __name__ == "__main__":
    main()
