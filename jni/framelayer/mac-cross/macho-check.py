#!/usr/bin/env python3
"""Checks the structure of a macOS dylib as dyld and the JVM see it.

- a 64-bit Mach-O dynamic library of the given CPU (x86_64 or arm64);
- its own install name (LC_ID_DYLIB);
- exactly the given libraries loaded, each by a plain LC_LOAD_DYLIB;
- no run-path of its own (LC_RPATH): the loading launcher's resolves @rpath;
- the minimum macOS version;
- with --linked-with LIBRARY (and --nm), for each real library the link
  read: the dylib loads it by its install name and records its
  compatibility and current versions (dyld refuses a library older than
  the compatibility version recorded), and takes from it only symbols it
  exports, at least one;
- the export trie holds exactly the names of the library's .def file, with
  Mach-O's leading underscore (as the build read them from it: one name a
  line in the --exports file);
- with --signed, a code signature that matches the file: Apple silicon
  loads no arm64 code without one, so a step after the link that changes a
  byte breaks the library. The CodeDirectory's SHA-256 of every 4 KiB page
  up to its code limit (the signature's own offset) is compared with the
  file's bytes.

With --slice ARCH=FILE (and --lipo), the file is a universal one instead:
exactly those slices, each byte for byte the given thin file (which has its
own check). --signature-self-test changes one byte of a copy of a signed
file and makes sure the signature check then fails; --linked-with-self-test
does the same for the comparison with each --linked-with library, on copies
of it changed in each point that comparison reads.

Reads what `llvm-objdump --macho` prints, and the signature itself, and
prints what it found, so a CI log shows it.
"""
import argparse
import hashlib
import os
import re
import struct
import subprocess
import sys
import tempfile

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
        m = re.match(r"\s*(name|path|version|minos|current version|compatibility version)\s+(.+?)"
                     r"(?: \(offset \d+\))?$", line)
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


# objdump's name of each CPU type.
CPU_NAMES = {"x86_64": "X86_64", "arm64": "ARM64"}
LC_CODE_SIGNATURE = 0x1D
CSMAGIC_EMBEDDED_SIGNATURE = 0xFADE0CC0
CSMAGIC_CODEDIRECTORY = 0xFADE0C02
CSSLOT_CODEDIRECTORY = 0
CS_HASHTYPE_SHA256 = 2
CS_ADHOC = 0x2


def code_signature(data):
    """(offset, size) of a thin 64-bit Mach-O file's signature, or None."""
    magic, _, _, _, ncmds, _, _, _ = struct.unpack_from("<IiiIIIII", data, 0)
    if magic != 0xFEEDFACF:
        raise ValueError("not a thin 64-bit Mach-O file")
    offset = 32
    for _ in range(ncmds):
        cmd, size = struct.unpack_from("<II", data, offset)
        if cmd == LC_CODE_SIGNATURE:
            return struct.unpack_from("<II", data, offset + 8)
        offset += size
    return None


def signature_errors(data):
    """What is wrong with the code signature of a thin 64-bit Mach-O file."""
    found = code_signature(data)
    if found is None:
        return ["no code signature (LC_CODE_SIGNATURE)"]
    sigoff, sigsize = found
    if sigoff + sigsize > len(data):
        return [f"the signature ({sigoff}+{sigsize}) runs past the file's end ({len(data)})"]
    blob_magic, _, count = struct.unpack_from(">III", data, sigoff)
    if blob_magic != CSMAGIC_EMBEDDED_SIGNATURE:
        return [f"signature magic {blob_magic:#x}, want {CSMAGIC_EMBEDDED_SIGNATURE:#x}"]
    directories = [struct.unpack_from(">II", data, sigoff + 12 + 8 * i) for i in range(count)]
    cd = next((sigoff + off for slot, off in directories if slot == CSSLOT_CODEDIRECTORY), None)
    if cd is None:
        return ["the signature has no CodeDirectory"]
    (cd_magic, _, _, flags, hash_offset, _, _, code_slots, code_limit,
     hash_size, hash_type, _, page_shift) = struct.unpack_from(">IIIIIIIIIBBBB", data, cd)
    if cd_magic != CSMAGIC_CODEDIRECTORY:
        return [f"CodeDirectory magic {cd_magic:#x}"]
    if not flags & CS_ADHOC:
        return [f"CodeDirectory flags {flags:#x}: not an ad-hoc signature"]
    if hash_type != CS_HASHTYPE_SHA256 or hash_size != 32:
        return [f"hash type {hash_type} of {hash_size} bytes, want SHA-256"]
    errors = []
    if code_limit != sigoff:
        errors.append(f"code limit {code_limit}, want the signature's offset {sigoff}")
    page = 1 << page_shift
    pages = (code_limit + page - 1) // page
    if code_slots != pages:
        errors.append(f"{code_slots} page hashes for {pages} pages")
    for i in range(min(code_slots, pages)):
        want = data[cd + hash_offset + 32 * i:cd + hash_offset + 32 * (i + 1)]
        got = hashlib.sha256(data[i * page:min((i + 1) * page, code_limit)]).digest()
        if got != want:
            errors.append(f"page {i} (bytes {i * page} to {min((i + 1) * page, code_limit)}) does not match its hash")
    return errors


def signature_self_test(dylib):
    """The check passes the file and fails a copy with one byte changed."""
    with open(dylib, "rb") as f:
        data = bytearray(f.read())
    errors = signature_errors(bytes(data))
    if errors:
        print(f"FAIL {dylib}: " + "; ".join(errors))
        return 1
    changed = code_signature(data)[0] // 2  # a byte within the signed pages
    data[changed] ^= 0x01
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, "changed.dylib")
        with open(copy, "wb") as f:
            f.write(data)
        with open(copy, "rb") as f:
            errors = signature_errors(f.read())
    print(f"{dylib}: signature verifies; with byte {changed} changed: " + ("; ".join(errors) or "still verifies"))
    if not any(f"page {changed // 4096} " in e for e in errors):
        print("FAIL the signature check does not see the changed page")
        return 1
    return 0


def taken_from(dylib, name, a, run):
    """The symbols the dylib takes from the library of install name `name`,
    as nm names their source: the library's file name up to the first dot."""
    short = os.path.basename(name).split(".")[0]
    imports = re.findall(r"\(undefined\).* (\S+) \(from (\S+)\)$", run([a.nm, "-u", "-m", dylib]), re.M)
    return sorted(symbol for symbol, source in imports if source == short)


def linked_with_errors(dylib, library, a, run, quiet=False):
    """What the dylib records of a library it was linked against, compared
    with that library itself: the CPU, the load of its install name with its
    compatibility and current versions, and the symbols taken from it."""
    say = (lambda text: None) if quiet else print
    header, commands = load_commands(run([a.objdump, "--macho", "--private-headers", dylib]))
    own_header, own_commands = load_commands(run([a.objdump, "--macho", "--private-headers", library]))
    if own_header[1:2] != header[1:2]:
        return [f"{library} is for CPU {' '.join(own_header[1:2])}, the dylib for {' '.join(header[1:2])}"]
    ids = [fields for cmd, fields in own_commands if cmd == "LC_ID_DYLIB"]
    if len(ids) != 1:
        return [f"{library}: {len(ids)} install names"]
    own = ids[0]
    name = own.get("name")
    exported = exports_trie(run([a.objdump, "--macho", "--exports-trie", library]))
    say(f"  linked with {library}: install name {name}, compatibility version "
        f"{own.get('compatibility version')}, current version {own.get('current version')}, "
        f"exports {', '.join(sorted(exported))}")
    loads = {fields.get("name"): fields for cmd, fields in commands if cmd in DYLIB_COMMANDS}
    if name not in loads:
        return [f"no load of {name}, the install name of {library}"]
    recorded = loads[name]
    taken = taken_from(dylib, name, a, run)
    say(f"    recorded: compatibility version {recorded.get('compatibility version')}, current version "
        f"{recorded.get('current version')}; takes {', '.join(taken) or 'nothing'}")
    errors = []
    for field in ("compatibility version", "current version"):
        if recorded.get(field) is None or recorded.get(field) != own.get(field):
            errors.append(f"{name} recorded with {field} {recorded.get(field)}, {library} has {own.get(field)}")
    if not taken:
        errors.append(f"takes no symbol from {name}")
    errors += [f"takes {symbol} from {name}, which {library} does not export" for symbol in taken
               if symbol not in exported]
    return errors


LC_ID_DYLIB = 0xD


def linked_with_self_test(dylib, library, a, run):
    """The comparison passes the library the dylib was linked with and fails
    a copy of it changed in each point that the link reads."""
    errors = linked_with_errors(dylib, library, a, run)
    if errors:
        print("FAIL " + "; ".join(errors))
        return 1
    with open(library, "rb") as f:
        data = bytes(f.read())
    ncmds = struct.unpack_from("<I", data, 16)[0]
    offset = 32
    for _ in range(ncmds):
        cmd, size = struct.unpack_from("<II", data, offset)
        if cmd == LC_ID_DYLIB:
            break
        offset += size
    name_at = offset + struct.unpack_from("<I", data, offset + 8)[0]
    name = data[name_at:data.index(b"\0", name_at)]

    def patched(at, new):
        return data[:at] + new + data[at + len(new):]

    other_cpu = {0x01000007: 0x0100000C, 0x0100000C: 0x01000007}[struct.unpack_from("<I", data, 4)[0]]
    cases = [
        ("another CPU", patched(4, struct.pack("<I", other_cpu)), "is for CPU"),
        ("another install name", patched(name_at + len(name) - 1, b"X"), "no load of"),
        ("another compatibility version", patched(offset + 20, struct.pack("<I", 2 << 16)),
         "compatibility version"),
        ("another current version", patched(offset + 16, struct.pack("<I", 3 << 16)), "current version"),
    ]
    # Each symbol the dylib takes from it, renamed in the library.
    for symbol in taken_from(dylib, name.decode(), a, run):
        encoded = symbol.encode()
        cases.append((f"no {symbol}", data.replace(encoded, encoded[:-1] + b"X"), "does not export"))
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        for what, changed, want in cases:
            copy = os.path.join(tmp, os.path.basename(library))
            with open(copy, "wb") as f:
                f.write(changed)
            found = linked_with_errors(dylib, copy, a, run, quiet=True)
            seen = any(want in e for e in found)
            print(f"  {os.path.basename(library)} with {what}: " + ("; ".join(found) or "passes"))
            if not seen:
                print(f"FAIL the comparison does not see {what}")
                failed = 1
    return failed


def universal_errors(a, run):
    """The universal file holds exactly the given slices, each byte for byte."""
    errors = []
    slices = dict(s.split("=", 1) for s in a.slice)
    archs = run([a.lipo, "-archs", a.dylib]).split()
    print(f"{a.dylib}: slices {' '.join(archs)}")
    if sorted(archs) != sorted(slices):
        errors.append(f"slices {archs}, want {sorted(slices)}")
    with tempfile.TemporaryDirectory() as tmp:
        for arch, thin in sorted(slices.items()):
            out = os.path.join(tmp, arch)
            run([a.lipo, a.dylib, "-thin", arch, "-output", out])
            with open(out, "rb") as f, open(thin, "rb") as g:
                same = f.read() == g.read()
            print(f"  {arch}: {'the same bytes as' if same else 'DIFFERS from'} {thin}")
            if not same:
                errors.append(f"the {arch} slice is not {thin}")
    return errors


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--objdump", required=True, help="llvm-objdump")
    ap.add_argument("--exports", help="the .def's names as the Mac exports them, one a line")
    ap.add_argument("--cpu", choices=sorted(CPU_NAMES))
    ap.add_argument("--install-name")
    ap.add_argument("--load", action="append", default=[], help="a library it must load; no others")
    ap.add_argument("--min-macos")
    ap.add_argument("--signed", action="store_true", help="a code signature that matches the file")
    ap.add_argument("--linked-with", action="append", default=[], help="a real library the link read")
    ap.add_argument("--nm", help="llvm-nm, for --linked-with")
    ap.add_argument("--lipo", help="llvm-lipo, for a universal file")
    ap.add_argument("--slice", action="append", default=[], help="ARCH=FILE: a slice of a universal file")
    ap.add_argument("--signature-self-test", action="store_true")
    ap.add_argument("--linked-with-self-test", action="store_true")
    ap.add_argument("dylib")
    a = ap.parse_args()

    def run(args):
        return subprocess.run(args, check=True, capture_output=True, text=True).stdout

    if a.linked_with and not a.nm:
        ap.error("--linked-with needs --nm")
    if a.signature_self_test:
        return signature_self_test(a.dylib)
    if a.linked_with_self_test:
        return max(linked_with_self_test(a.dylib, library, a, run) for library in a.linked_with)
    if a.slice:
        errors = universal_errors(a, run)
        for e in errors:
            print("FAIL " + e)
        return 1 if errors else 0
    if not (a.exports and a.cpu and a.install_name and a.min_macos):
        ap.error("a thin file's check needs --exports, --cpu, --install-name and --min-macos")

    def objdump(*args):
        return run([a.objdump, "--macho", *args, a.dylib])

    header, commands = load_commands(objdump("--private-headers"))
    exports = exports_trie(objdump("--exports-trie"))
    errors = []

    if header[:2] != ["MH_MAGIC_64", CPU_NAMES[a.cpu]] or "DYLIB" not in header:
        errors.append("header: " + " ".join(header) + f", want MH_MAGIC_64 {CPU_NAMES[a.cpu]} ... DYLIB")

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

    signature = "none"
    if a.signed:
        with open(a.dylib, "rb") as f:
            signature_problems = signature_errors(f.read())
        errors += ["signature: " + e for e in signature_problems]
        signature = "does not match" if signature_problems else "matches every page"

    print(f"{a.dylib}: " + " ".join(header))
    print(f"  install name: {', '.join(map(str, ids))}; minimum macOS: {', '.join(map(str, minimums))}"
          + (f"; code signature: {signature}" if a.signed else ""))
    print("  exports: " + ", ".join(sorted(exports)))
    for cmd, name in loads:
        print(f"  {cmd} {name}")
    for library in a.linked_with:
        errors += linked_with_errors(a.dylib, library, a, run)
    for e in errors:
        print("FAIL " + e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
