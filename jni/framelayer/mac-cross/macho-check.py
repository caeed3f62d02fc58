#!/usr/bin/python3
"""Checks the structure of a macOS dylib as dyld and the JVM see it.

- a 64-bit Mach-O dynamic library of the given CPU (x86_64 or arm64);
- its own install name (LC_ID_DYLIB);
- exactly the given libraries loaded, each by a plain LC_LOAD_DYLIB;
- no run-path of its own (LC_RPATH): the loading launcher's resolves @rpath;
- the minimum macOS version;
- with --linked-with LIBRARY, for each real library the link read: the
  dylib loads it by its install name and records its compatibility and
  current versions (dyld refuses a library older than the compatibility
  version recorded), and takes from it only symbols it exports, at least one;
- the export trie holds exactly the names of the library's .def file, with
  Mach-O's leading underscore (as the build derives them from it: one name a
  line in the --exports file);
- with --signed, a code signature that matches the file: Apple silicon
  loads no arm64 code without one, so a step after the link that changes a
  byte breaks the library. The CodeDirectory's SHA-256 of every 4 KiB page
  up to its code limit (the signature's own offset) is compared with the
  file's bytes.

With --slice ARCH=FILE, the file is a universal one instead: exactly those
slices, each byte for byte the given thin file (which has its own check).
--self-test checks a thin file and then copies of it, each changed in one of
the points above (thin_mutations()): each must fail. --signature-self-test changes one byte of a copy of a signed file and makes
sure the signature check then fails; --linked-with-self-test does the same
for the comparison with each --linked-with library, on copies of it changed
in each point that comparison reads.

The header, load commands and symbol table are read with Debian's macholib
(python3-macholib), hence Debian's Python in the first line; macholib leaves
two things to its user, read here: the export trie (a walk of its nodes) and
the code signature's blobs, which LC_CODE_SIGNATURE points to. Prints what
it found, so a CI log shows it.
"""
import argparse
import hashlib
import os
import re
import struct
import sys
import tempfile

from macholib import mach_o
from macholib.MachO import MachO
from macholib.SymbolTable import SymbolTable

DYLIB_COMMANDS = {mach_o.LC_LOAD_DYLIB, mach_o.LC_LOAD_WEAK_DYLIB, mach_o.LC_REEXPORT_DYLIB,
                  mach_o.LC_LAZY_LOAD_DYLIB, mach_o.LC_LOAD_UPWARD_DYLIB}
# The CPU type of each slice, by the name macholib gives it.
CPU_TYPES = {arch: next(cpu for cpu, name in mach_o.CPU_TYPE_NAMES.items() if name.lower() == arch)
             for arch in ("x86_64", "arm64")}
CSMAGIC_EMBEDDED_SIGNATURE = 0xFADE0CC0
CSMAGIC_CODEDIRECTORY = 0xFADE0C02
CSSLOT_CODEDIRECTORY = 0
CS_HASHTYPE_SHA256 = 2
CS_ADHOC = 0x2


def listed_exports(path):
    with open(path) as f:
        return {line.strip() for line in f if line.strip()}


def command_name(cmd):
    return mach_o.LC_NAMES.get(cmd, hex(cmd))


def commands(header):
    """[(load command number, its fields, the string it carries, its offset in the slice)]:
    a library's install name or a run-path, at the offset its lc_str field gives."""
    data = slice_bytes(header)
    found, offset = [], header.header._size_
    for lc, command, _ in header.commands:
        text = ""
        for field in ("name", "path"):
            if field in dict(type(command)._fields_):
                at = offset + getattr(command, field)
                text = data[at:data.index(b"\0", at)].decode(errors="replace")
        found.append((lc.cmd, command, text, offset))
        offset += lc.cmdsize
    return found


def slice_bytes(header):
    with open(header.parent.filename, "rb") as f:
        f.seek(header.offset)
        return f.read(header.size)


def uleb128(data, at):
    value = shift = 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, at


def exports_trie(header):
    """The names of a slice's export trie (LC_DYLD_INFO[_ONLY] or LC_DYLD_EXPORTS_TRIE):
    each node holds its export's size and information, then its edges, each a
    string and the offset of the node it leads to."""
    start = size = 0
    for cmd, command, _, _ in commands(header):
        if cmd in (mach_o.LC_DYLD_INFO, mach_o.LC_DYLD_INFO_ONLY):
            start, size = command.export_off, command.export_size
        elif cmd == mach_o.LC_DYLD_EXPORTS_TRIE:
            start, size = command.dataoff, command.datasize
    data = slice_bytes(header)[start:start + size]
    names, pending, seen = set(), [(0, b"")] if size else [], set()
    while pending:
        node, prefix = pending.pop()
        if node in seen or node >= len(data):
            continue
        seen.add(node)
        info, at = uleb128(data, node)
        if info:
            names.add(prefix.decode(errors="replace"))
        at += info
        edges, at = data[at], at + 1
        for _ in range(edges):
            end = data.index(b"\0", at)
            edge = data[at:end]
            child, at = uleb128(data, end + 1)
            pending.append((child, prefix + edge))
    return names


def compare(errors, what, found, want):
    """One error for each name missing from `found` or not in `want`."""
    errors += [f"missing {what}: {name}" for name in sorted(want - found)]
    errors += [f"unexpected {what}: {name}" for name in sorted(found - want)]


def version_tuple(text):
    return tuple(int(part) for part in text.split("."))


def nibbles(version):
    """A version as Mach-O packs it, xxxx.yy.zz (a patch level of 0 left out)."""
    patch = version & 0xFF
    return f"{version >> 16}.{(version >> 8) & 0xFF}" + (f".{patch}" if patch else "")


def thin(path):
    """The one slice of a thin file."""
    macho = MachO(path)
    if macho.fat:
        raise SystemExit(f"{path} is a universal file, not one slice")
    return macho.headers[0]


def signature_errors(path):
    """What is wrong with the code signature of a thin 64-bit Mach-O file."""
    header = thin(path)
    found = [command for cmd, command, _, _ in commands(header) if cmd == mach_o.LC_CODE_SIGNATURE]
    if not found:
        return ["no code signature (LC_CODE_SIGNATURE)"]
    sigoff, sigsize = found[0].dataoff, found[0].datasize
    data = slice_bytes(header)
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
    errors = signature_errors(dylib)
    if errors:
        print(f"FAIL {dylib}: " + "; ".join(errors))
        return 1
    with open(dylib, "rb") as f:
        data = bytearray(f.read())
    signature = next(command for cmd, command, _, _ in commands(thin(dylib)) if cmd == mach_o.LC_CODE_SIGNATURE)
    changed = signature.dataoff // 2  # a byte within the signed pages
    data[changed] ^= 0x01
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, "changed.dylib")
        with open(copy, "wb") as f:
            f.write(data)
        errors = signature_errors(copy)
    print(f"{dylib}: signature verifies; with byte {changed} changed: " + ("; ".join(errors) or "still verifies"))
    if not any(f"page {changed // 4096} " in e for e in errors):
        print("FAIL the signature check does not see the changed page")
        return 1
    return 0


def loads(header):
    """[(load command number, install name, its fields)] of the libraries a slice loads,
    in the order of their library ordinals (1, 2, ...)."""
    return [(cmd, name, command) for cmd, command, name, _ in commands(header) if cmd in DYLIB_COMMANDS]


def taken_from(header, name):
    """The symbols a slice takes from the library it loads by install name
    `name`: its undefined symbols whose library ordinal (two-level namespace,
    the high byte of n_desc) is that load's."""
    ordinals = [i + 1 for i, (_, loaded, _) in enumerate(loads(header)) if loaded == name]
    table = SymbolTable(header.parent, header)
    return sorted(symbol.decode() for entry, symbol in table.undefsyms
                  if (entry.n_desc >> 8) & 0xFF in ordinals)


def linked_with_errors(dylib, library, quiet=False):
    """What the dylib records of a library it was linked against, compared
    with that library itself: the CPU, the load of its install name with its
    compatibility and current versions, and the symbols taken from it."""
    say = (lambda text: None) if quiet else print
    header, own = thin(dylib), thin(library)
    if own.header.cputype != header.header.cputype:
        return [f"{library} is for CPU {mach_o.CPU_TYPE_NAMES.get(own.header.cputype, own.header.cputype)}, the dylib "
                f"for {mach_o.CPU_TYPE_NAMES.get(header.header.cputype, header.header.cputype)}"]
    ids = [(command, name) for cmd, command, name, _ in commands(own) if cmd == mach_o.LC_ID_DYLIB]
    if len(ids) != 1:
        return [f"{library}: {len(ids)} install names"]
    own_id, name = ids[0]
    exported = exports_trie(own)
    say(f"  linked with {library}: install name {name}, compatibility version "
        f"{own_id.compatibility_version}, current version {own_id.current_version}, "
        f"exports {', '.join(sorted(exported))}")
    recorded = {loaded: command for _, loaded, command in loads(header)}
    if name not in recorded:
        return [f"no load of {name}, the install name of {library}"]
    taken = taken_from(header, name)
    say(f"    recorded: compatibility version {recorded[name].compatibility_version}, current version "
        f"{recorded[name].current_version}; takes {', '.join(taken) or 'nothing'}")
    errors = []
    for field in ("compatibility_version", "current_version"):
        if str(getattr(recorded[name], field)) != str(getattr(own_id, field)):
            errors.append(f"{name} recorded with {field.replace('_', ' ')} {getattr(recorded[name], field)}, "
                          f"{library} has {getattr(own_id, field)}")
    if not taken:
        errors.append(f"takes no symbol from {name}")
    errors += [f"takes {symbol} from {name}, which {library} does not export" for symbol in taken
               if symbol not in exported]
    return errors


def caught(path, cases, errors_of):
    """1 unless errors_of(copy) gives the error each case wants, for a copy
    of the file at path (under its name) holding each case's bytes."""
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, os.path.basename(path))
        for what, changed, want in cases:
            with open(copy, "wb") as f:
                f.write(changed)
            found = errors_of(copy)
            print(f"  {os.path.basename(path)} with {what}: " + ("; ".join(found) or "passes"))
            if not any(want in e for e in found):
                print(f"FAIL the check does not see {what}")
                failed = 1
    return failed


def linked_with_self_test(dylib, library):
    """The comparison passes the library the dylib was linked with and fails
    a copy of it changed in each point that the link reads."""
    errors = linked_with_errors(dylib, library)
    if errors:
        print("FAIL " + "; ".join(errors))
        return 1
    with open(library, "rb") as f:
        data = f.read()
    own = thin(library)
    command, name, offset = next((command, name, offset) for cmd, command, name, offset in commands(own)
                                 if cmd == mach_o.LC_ID_DYLIB)
    name_at = offset + command.name

    def patched(at, new):
        return data[:at] + new + data[at + len(new):]

    cputype = own.header.cputype
    other_cpu = next(cpu for cpu in CPU_TYPES.values() if cpu != cputype)
    # The header's CPU type follows its magic; LC_ID_DYLIB's current and
    # compatibility versions follow its cmd, cmdsize, name offset and time stamp.
    cases = [
        ("another CPU", patched(4, struct.pack("<I", other_cpu)), "is for CPU"),
        ("another install name", patched(name_at + len(name) - 1, b"X"), "no load of"),
        ("another compatibility version", patched(offset + 20, struct.pack("<I", 2 << 16)), "compatibility version"),
        ("another current version", patched(offset + 16, struct.pack("<I", 3 << 16)), "current version"),
    ]
    # Each symbol the dylib takes from it, renamed in the library.
    for symbol in taken_from(thin(dylib), name):
        encoded = symbol.encode()
        cases.append((f"no {symbol}", data.replace(encoded, encoded[:-1] + b"X"), "does not export"))
    return caught(library, cases, lambda copy: linked_with_errors(dylib, copy, quiet=True))


def universal_errors(a):
    """The universal file holds exactly the given slices, each byte for byte."""
    errors = []
    slices = dict(s.split("=", 1) for s in a.slice)
    macho = MachO(a.dylib)
    archs = {mach_o.CPU_TYPE_NAMES.get(h.header.cputype, str(h.header.cputype)).lower(): h for h in macho.headers}
    print(f"{a.dylib}: slices {' '.join(archs)}")
    if not macho.fat or sorted(archs) != sorted(slices):
        errors.append(f"slices {sorted(archs)}{'' if macho.fat else ' (a thin file)'}, want {sorted(slices)}")
    for arch, thin_file in sorted(slices.items()):
        with open(thin_file, "rb") as g:
            same = arch in archs and slice_bytes(archs[arch]) == g.read()
        print(f"  {arch}: {'the same bytes as' if same else 'DIFFERS from'} {thin_file}")
        if not same:
            errors.append(f"the {arch} slice is not {thin_file}")
    return errors


def thin_errors(a, path, say=print):
    """The errors of the thin file at path, as the arguments a ask; say prints what it found."""
    header = thin(path)
    found = commands(header)
    exports = exports_trie(header)
    errors = []

    kind = (f"{'MH_MAGIC_64' if header.header.magic == mach_o.MH_MAGIC_64 else hex(header.header.magic)} "
            f"{mach_o.CPU_TYPE_NAMES.get(header.header.cputype, header.header.cputype)} "
            f"{mach_o.MH_FILETYPE_SHORTNAMES.get(header.header.filetype, header.header.filetype)}")
    if (header.header.magic != mach_o.MH_MAGIC_64 or header.header.cputype != CPU_TYPES[a.cpu]
            or header.header.filetype != mach_o.MH_DYLIB):
        errors.append(f"header: {kind}, want MH_MAGIC_64 {mach_o.CPU_TYPE_NAMES[CPU_TYPES[a.cpu]]} dylib")

    ids = [name for cmd, _, name, _ in found if cmd == mach_o.LC_ID_DYLIB]
    if ids != [a.install_name]:
        errors.append(f"install name: {ids}, want {a.install_name}")

    loaded = [(command_name(cmd), name) for cmd, name, _ in loads(header)]
    names = [name for _, name in loaded]
    for cmd, name in loaded:
        if cmd != "LC_LOAD_DYLIB":
            errors.append(f"{name} is loaded by {cmd}, want LC_LOAD_DYLIB")
    compare(errors, "load", set(names), set(a.load))
    if len(names) != len(set(names)):
        errors.append("loads a library twice")

    rpaths = [name for cmd, _, name, _ in found if cmd == mach_o.LC_RPATH]
    if rpaths:
        errors.append("has run-paths of its own: " + ", ".join(rpaths))

    minimums = [nibbles(command.version) for cmd, command, _, _ in found if cmd == mach_o.LC_VERSION_MIN_MACOSX]
    minimums += [nibbles(command.minos) for cmd, command, _, _ in found if cmd == mach_o.LC_BUILD_VERSION]
    if len(minimums) != 1 or version_tuple(minimums[0]) != version_tuple(a.min_macos):
        errors.append(f"minimum macOS: {minimums}, want {a.min_macos}")

    compare(errors, "export", exports, listed_exports(a.exports))

    signature = "none"
    if a.signed:
        signature_problems = signature_errors(path)
        errors += ["signature: " + e for e in signature_problems]
        signature = "does not match" if signature_problems else "matches every page"

    say(f"{path}: {kind}")
    say(f"  install name: {', '.join(map(str, ids))}; minimum macOS: {', '.join(minimums)}"
        + (f"; code signature: {signature}" if a.signed else ""))
    say("  exports: " + ", ".join(sorted(exports)))
    for cmd, name in loaded:
        say(f"  {cmd} {name}")
    for library in a.linked_with:
        errors += linked_with_errors(path, library, quiet=say is not print)
    return errors


def thin_mutations(path):
    """[(what, bytes, the error it must give)]: copies of a thin file, each
    changed in one point that the check promises to see."""
    with open(path, "rb") as f:
        data = f.read()
    header = thin(path)
    found = commands(header)

    def patched(at, new):
        return data[:at] + new + data[at + len(new):]

    def offsets(*numbers):
        return [offset for cmd, _, _, offset in found if cmd in numbers]

    loads_at = offsets(*DYLIB_COMMANDS)
    id_at = offsets(mach_o.LC_ID_DYLIB)[0]
    id_name = next(name for cmd, _, name, _ in found if cmd == mach_o.LC_ID_DYLIB).encode()
    name_at = data.index(id_name + b"\0", id_at)
    cases = [
        ("another CPU", patched(4, struct.pack("<I", next(c for c in CPU_TYPES.values() if c != header.header.cputype))),
         "header: "),
        ("another install name", patched(name_at + len(id_name) - 1, b"X"), "install name: "),
        # A load command's number is its first word; a run-path's string sits
        # where a library's name does.
        ("a weak load", patched(loads_at[0], struct.pack("<I", mach_o.LC_LOAD_WEAK_DYLIB)), "LC_LOAD_WEAK_DYLIB"),
        ("a run-path", patched(loads_at[-1], struct.pack("<I", mach_o.LC_RPATH)), "has run-paths"),
    ]
    # The minimum macOS one major version more: LC_VERSION_MIN_MACOSX's
    # version or LC_BUILD_VERSION's minos, after cmd and cmdsize (and platform).
    for cmd, command, _, offset in found:
        if cmd == mach_o.LC_VERSION_MIN_MACOSX:
            cases.append(("another minimum macOS", patched(offset + 8, struct.pack("<I", command.version + (1 << 16))),
                          "minimum macOS"))
        elif cmd == mach_o.LC_BUILD_VERSION:
            cases.append(("another minimum macOS", patched(offset + 12, struct.pack("<I", command.minos + (1 << 16))),
                          "minimum macOS"))
    # An export renamed in the trie: the last byte of its longest edge.
    trie = next((command.export_off, command.export_size) for cmd, command, _, _ in found
                if cmd in (mach_o.LC_DYLD_INFO, mach_o.LC_DYLD_INFO_ONLY))
    edge = max(re.finditer(rb"[A-Za-z_][A-Za-z0-9_]+\0", data[trie[0]:trie[0] + trie[1]]), key=lambda m: len(m.group()))
    last = trie[0] + edge.end() - 2
    cases.append(("an export the .def does not list", patched(last, b"Y" if data[last:last + 1] == b"X" else b"X"),
                  "unexpected export"))
    return cases


def thin_self_test(a):
    """The check passes the file and fails each copy of thin_mutations()."""
    errors = thin_errors(a, a.dylib)
    if errors:
        for e in errors:
            print("FAIL " + e)
        return 1
    return caught(a.dylib, thin_mutations(a.dylib), lambda copy: thin_errors(a, copy, say=lambda line: None))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exports", help="the .def's names as the Mac exports them, one a line")
    ap.add_argument("--cpu", choices=sorted(CPU_TYPES))
    ap.add_argument("--install-name")
    ap.add_argument("--load", action="append", default=[], help="a library it must load; no others")
    ap.add_argument("--min-macos")
    ap.add_argument("--signed", action="store_true", help="a code signature that matches the file")
    ap.add_argument("--linked-with", action="append", default=[], help="a real library the link read")
    ap.add_argument("--slice", action="append", default=[], help="ARCH=FILE: a slice of a universal file")
    ap.add_argument("--self-test", action="store_true",
                    help="check the thin file, then copies of it changed in each point the check promises to see: "
                         "each must fail")
    ap.add_argument("--signature-self-test", action="store_true")
    ap.add_argument("--linked-with-self-test", action="store_true")
    ap.add_argument("dylib")
    a = ap.parse_args()

    if a.signature_self_test:
        return signature_self_test(a.dylib)
    if a.linked_with_self_test:
        return max(linked_with_self_test(a.dylib, library) for library in a.linked_with)
    if a.slice:
        errors = universal_errors(a)
        for e in errors:
            print("FAIL " + e)
        return 1 if errors else 0
    if not (a.exports and a.cpu and a.install_name and a.min_macos):
        ap.error("a thin file's check needs --exports, --cpu, --install-name and --min-macos")

    if a.self_test:
        return thin_self_test(a)
    errors = thin_errors(a, a.dylib)
    for e in errors:
        print("FAIL " + e)
    return 1 if errors else 0

if __name__ == "__main__":
    sys.exit(main())
