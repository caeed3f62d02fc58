#!/usr/bin/python3
"""Checks the structure of a Windows DLL as the JVM and a user's machine see it.

- the machine type the target builds for (i386 for the deliverables of
  windows-x86; x86-64, arm64);
- the export table holds exactly the names the library's .def file exports
  (as the build derives them for the target: one name a line in the --exports file);
- every imported DLL is a Windows system DLL or explicitly allowed, so no
  mingw runtime DLL (libgcc, libstdc++, winpthread) is needed;
- the imports the library must bind at load time are there;
- nothing of ours runs in the host outside a call: no import of the vectored
  exception handler functions, no winpthread, and no TLS callback but the
  mingw C runtime's own (named from the split debug file's symbols);
- the Windows version the PE header asks for, the VERSIONINFO resource, and
  no debug sections, with a .gnu_debuglink naming the split debug file; or,
  for a DLL whose debug information is a PDB (arm64, linked by lld), a
  CodeView record that names the PDB by its file name alone, with its GUID
  and age, and a PDB that names no folder of the machine that built it
  (--machine-roots: each found byte for byte, whatever its name holds).

--self-test checks the DLL and then copies of it (and of its debug file),
each changed in one of those points (mutations()): each must fail.

The PE file is read with Debian's pefile (python3-pefile), hence Debian's
Python in the first line; the symbols that name TLS callbacks come from nm
(binutils reads both PE flavours) or, for a PDB, from llvm-pdbutil.

Prints the exports, imports, TLS callbacks and VERSIONINFO, so a CI log shows them.
"""
import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

import pefile

from pdb_identity import info_stream_offset

# The machine of each Windows target's DLLs, as the COFF header names it.
TARGET_MACHINES = {"windows-x86": "IMAGE_FILE_MACHINE_I386", "windows-x64": "IMAGE_FILE_MACHINE_AMD64",
                   "windows-arm64": "IMAGE_FILE_MACHINE_ARM64"}
PDBUTIL = "llvm-pdbutil-14"

SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "user32.dll", "gdi32.dll", "ole32.dll",
               "oleaut32.dll", "advapi32.dll", "powrprof.dll"}

# A process-wide handler that would run on every exception the JVM raises.
FORBIDDEN_IMPORTS = {"AddVectoredExceptionHandler", "AddVectoredContinueHandler"}

# The mingw-w64 C runtime's own TLS callbacks (crt/tlssup.c): the first runs
# the TLS initialisers of the image's .CRT$XD* list, the second the
# destructors registered through __mingwthr_key_dtor (by libgcc's win32
# threads, which a deliverable does not link), and frees that list at process
# detach. With neither list filled they call nothing and install nothing.
CRT_TLS_CALLBACKS = {"__dyn_tls_init", "__dyn_tls_dtor"}
# The slots of the callback array that the C runtime fills with them
# (tlssup.c): how a callback is named where the runtime's debug information is
# not linked (the arm64 DLLs, zig-crt.py) and a static function has no name.
CRT_TLS_SLOTS = {"__xl_c": "__dyn_tls_init", "__xl_d": "__dyn_tls_dtor"}
IMAGE_DEBUG_TYPE_CODEVIEW = 2
RT_VERSION = 16


def load(path):
    """The PE file at path, read whole (pefile would map it, which keeps it open)."""
    with open(path, "rb") as f:
        return pefile.PE(data=f.read())


def bare_symbol(name, x86):
    """A symbol as C spells it: without x86's leading underscore and stdcall @N."""
    return re.sub(r"@\d+$", "", name[1:] if x86 and name.startswith("_") else name)


def section_names(pe):
    """{section name: section}; a name longer than eight bytes is "/N" in the
    header, N its offset in the COFF string table (after the symbols), which
    pefile leaves unread."""
    strings = pe.FILE_HEADER.PointerToSymbolTable + 18 * pe.FILE_HEADER.NumberOfSymbols
    names = {}
    for section in pe.sections:
        name = section.Name.rstrip(b"\0")
        if name.startswith(b"/") and strings:
            at = strings + int(name[1:])
            name = pe.__data__[at:pe.__data__.index(b"\0", at)]
        names[name.decode()] = section
    return names


def exports(pe):
    directory = getattr(pe, "DIRECTORY_ENTRY_EXPORT", None)
    return {s.name.decode() for s in directory.symbols if s.name} if directory else set()


def imports(pe):
    """{DLL: {symbol}} of the import table."""
    return {entry.dll.decode(): {i.name.decode() for i in entry.imports if i.name}
            for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])}


def word_at(pe, rva):
    return pe.get_qword_at_rva(rva) if pe.PE_TYPE == pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS else pe.get_dword_at_rva(rva)


def tls_callbacks(pe):
    """(slot VA, callback VA) of each entry of the TLS directory's callback array."""
    tls = getattr(pe, "DIRECTORY_ENTRY_TLS", None)
    if tls is None or not tls.struct.AddressOfCallBacks:
        return []
    width = 8 if pe.PE_TYPE == pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS else 4
    base, slot = pe.OPTIONAL_HEADER.ImageBase, tls.struct.AddressOfCallBacks
    callbacks = []
    while (va := word_at(pe, slot - base)):
        callbacks.append((slot, va))
        slot += width
    return callbacks


def codeview_entry(pe):
    """The debug directory's CodeView record (PDB 7.0), or None."""
    for debug in getattr(pe, "DIRECTORY_ENTRY_DEBUG", []):
        if debug.struct.Type == IMAGE_DEBUG_TYPE_CODEVIEW and getattr(debug.entry, "CvSignature", None) == b"RSDS":
            return debug.entry
    return None


def codeview(pe):
    """(PDB file name, GUID, age) of the CodeView record, or None."""
    entry = codeview_entry(pe)
    if entry is None:
        return None
    at = entry.get_file_offset() + 4
    return entry.PdbFileName.split(b"\0", 1)[0].decode(), pe.__data__[at:at + 16], entry.Age


def version_info(pe):
    """(fixed file version, {string: value}) of the RT_VERSION resource, or None."""
    if not getattr(pe, "VS_FIXEDFILEINFO", None):
        return None
    fixed = pe.VS_FIXEDFILEINFO[0]
    ms, ls = fixed.FileVersionMS, fixed.FileVersionLS
    strings = {}
    for info in pe.FileInfo:
        for entry in info:
            for table in getattr(entry, "StringTable", []):
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}", strings


def debuglink(pe):
    """(file name, CRC) from a .gnu_debuglink section, or None."""
    section = section_names(pe).get(".gnu_debuglink")
    if section is None:
        return None
    raw = section.get_data()
    name = raw.split(b"\0", 1)[0].decode()
    return name, struct.unpack_from("<I", raw, (len(name) + 1 + 3) & ~3)[0]


def symbols(path):
    """{VA: name} of a file's symbol table."""
    out = subprocess.run(["nm", path], check=True, capture_output=True, text=True).stdout
    table = {}
    for line in out.splitlines():
        m = re.match(r"([0-9a-f]+) \S (\S+)$", line)
        if m and not m.group(2).startswith("."):  # not a section's own symbol
            table.setdefault(int(m.group(1), 16), m.group(2))
    return table


def pdb_identity(path):
    """(GUID, age) from a PDB's information stream."""
    with open(path, "rb") as f:
        data = f.read()
    at = info_stream_offset(data)
    return data[at + 12:at + 28], struct.unpack_from("<I", data, at + 8)[0]


# The bytes that can go on a file or folder name beyond a root's last one:
# a root's name found with one of these after it is part of a longer name.
NAME_BYTES = frozenset(b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._+~@-") | frozenset(range(0x80, 0x100))


def machine_roots(path):
    """The folders of the machine that built a DLL (one a line of the file at
    path), each as given and as the file system resolves it: its debug
    information may name none of them, as the build maps them to fixed names."""
    roots = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            root = line.rstrip("\n").rstrip("/")
            if root:  # "/" is no root: it would match every absolute path
                roots.update({root, os.path.realpath(root)} - {"/"})
    return sorted(roots)


def machine_paths(data, roots):
    """Each place in data that names one of roots, byte for byte: the root
    as a whole name (not the start of a longer one), whatever comes before
    it (a quote, -I, =) and whatever its names are made of (spaces,
    brackets, UTF-8), up to the end of the string it is in."""
    found = set()
    for root in roots:
        name = os.fsencode(root)
        at = data.find(name)
        while at >= 0:
            end = at + len(name)
            if end == len(data) or data[end] not in NAME_BYTES:
                stop = end
                while stop < len(data) and data[stop] >= 0x20 and data[stop] not in b"\x7f\"'":
                    stop += 1
                found.add(data[at:stop].decode(errors="replace"))
            at = data.find(name, at + 1)
    return sorted(found)


def pdb_symbols(path, pe):
    """{VA: name} of a PDB's procedures and public symbols."""
    out = subprocess.run([PDBUTIL, "dump", "-symbols", "-publics", path], check=True, capture_output=True,
                         text=True).stdout
    table = {}
    for name, section, offset in re.findall(r"`([^`]+)`\n[^\n]*\baddr = (\d+):(\d+)", out):
        if 0 < int(section) <= len(pe.sections):
            table.setdefault(pe.OPTIONAL_HEADER.ImageBase + pe.sections[int(section) - 1].VirtualAddress
                             + int(offset), name)
    return table


def shipping_checks(a, pe, imported):
    """What a shipped deliverable promises beyond its exports and imports."""
    errors, lines = [], []
    for dll, syms in sorted(imported.items()):
        for sym in sorted(syms & FORBIDDEN_IMPORTS):
            errors.append(f"imports {sym} from {dll}")

    if a.windows_version:
        want = tuple(int(x) for x in a.windows_version.split("."))
        header = pe.OPTIONAL_HEADER
        os_version = (header.MajorOperatingSystemVersion, header.MinorOperatingSystemVersion)
        subsystem = (header.MajorSubsystemVersion, header.MinorSubsystemVersion)
        lines.append("  OS version %d.%d, subsystem version %d.%d" % (os_version + subsystem))
        if os_version != want or subsystem != want:
            errors.append(f"PE OS and subsystem version should both be {a.windows_version}")

    debug_sections = [name for name in section_names(pe) if name.startswith(".debug")]
    if debug_sections:
        errors.append("debug sections shipped: " + ", ".join(debug_sections))

    callbacks = tls_callbacks(pe)
    if a.debug_file and a.debug_file.endswith(".pdb"):
        record = codeview(pe)
        guid, age = pdb_identity(a.debug_file)
        want_record = (os.path.basename(a.debug_file), guid, age)
        if record != want_record:
            found = f"{record[0]} with GUID {record[1].hex()} and age {record[2]}" if record else "missing"
            errors.append(f"the CodeView record is {found}, want {want_record[0]} with the PDB's GUID "
                          f"{guid.hex()} and age {age}")
        with open(a.debug_file, "rb") as f:
            found = machine_paths(f.read(), a.roots)
        if found:
            errors.append(f"the PDB names {len(found)} paths of the machine that built it: "
                          + ", ".join(found[:5]))
        table = pdb_symbols(a.debug_file, pe)
    elif a.debug_file:
        link = debuglink(pe)
        with open(a.debug_file, "rb") as f:
            want_link = (os.path.basename(a.debug_file), zlib.crc32(f.read()))
        if link != want_link:
            errors.append(f".gnu_debuglink is {link}, want {want_link[0]} with CRC {want_link[1]:#010x}")
        table = symbols(a.debug_file)
    if a.debug_file:
        x86 = pe.FILE_HEADER.Machine == pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"]
        names = [bare_symbol(table.get(va) or CRT_TLS_SLOTS.get(bare_symbol(table.get(slot, ""), x86), f"{va:#x}"), x86)
                 for slot, va in callbacks]
        lines.append("  TLS callbacks: " + (", ".join(names) or "none"))
        for name in names:
            if name not in CRT_TLS_CALLBACKS:
                errors.append(f"TLS callback {name} is not the C runtime's own")
        threads = sorted({n for n in table.values() if bare_symbol(n, x86).startswith("pthread_")})
        if threads:
            errors.append("links winpthread: " + ", ".join(threads[:5]))
    elif callbacks:
        errors.append(f"{len(callbacks)} TLS callbacks, and no debug file to name them")

    if a.version:
        info = version_info(pe)
        if info is None:
            errors.append("no VERSIONINFO resource")
        else:
            fixed, strings = info
            lines.append(f"  VERSIONINFO {fixed}: " + "; ".join(f"{k}={v}" for k, v in sorted(strings.items())))
            want = {"FileVersion": a.version, "ProductVersion": a.version,
                    "OriginalFilename": os.path.basename(a.dll)}
            for key, value in want.items():
                if strings.get(key) != value:
                    errors.append(f"VERSIONINFO {key} is {strings.get(key)!r}, want {value!r}")
            for key in ("FileDescription", "ProductName"):
                if not strings.get(key):
                    errors.append(f"VERSIONINFO has no {key}")
            if fixed != a.version + ".0":
                errors.append(f"VERSIONINFO file version {fixed}, want {a.version}.0")
    return errors, lines


def listed_exports(path):
    with open(path) as f:
        return {line.strip() for line in f if line.strip()}


def check(a, say=print):
    """The errors of the DLL a.dll, as the arguments a ask; say prints what it found."""
    pe = load(a.dll)
    machine = pefile.MACHINE_TYPE.get(pe.FILE_HEADER.Machine, hex(pe.FILE_HEADER.Machine))
    exported, imported = exports(pe), imports(pe)
    errors = []
    if machine != TARGET_MACHINES[a.target]:
        errors.append(f"machine: {machine}, want {TARGET_MACHINES[a.target]}")

    want = listed_exports(a.exports) if a.exports else exported
    if exported != want:
        if want - exported:
            errors.append("missing exports: " + ", ".join(sorted(want - exported)))
        if exported - want:
            errors.append("unexpected exports: " + ", ".join(sorted(exported - want)))

    allowed = SYSTEM_DLLS | {d.lower() for d in a.allow}
    for dll in sorted(imported):
        if dll.lower() not in allowed:
            errors.append(f"imports from {dll}, which is neither a system DLL nor allowed")
    for req in a.require:
        dll, sym = req.split(":", 1)
        found = {s for d, syms in imported.items() if d.lower() == dll.lower() for s in syms}
        if sym not in found:
            errors.append(f"does not import {sym} from {dll}")
    for exact in a.exact_imports:
        wanted = {r.split(":", 1)[1] for r in a.require if r.split(":", 1)[0].lower() == exact.lower()}
        found = {s for d, syms in imported.items() if d.lower() == exact.lower() for s in syms}
        if found - wanted:
            errors.append(f"imports more than it should from {exact}: " + ", ".join(sorted(found - wanted)))

    say(f"{a.dll}: {machine}")
    say("  exports: " + ", ".join(sorted(exported)))
    for dll in sorted(imported):
        exact = dll.lower() in {e.lower() for e in a.exact_imports}
        listed = ": " + ", ".join(sorted(imported[dll])) if exact else ""
        say(f"  imports {dll}: {len(imported[dll])} symbols{listed}")
    shipping_errors, lines = shipping_checks(a, pe, imported)
    for line in lines:
        say(line)
    return errors + shipping_errors


def mutations(a):
    """[(what, DLL bytes, debug file bytes, further roots, the error it must give)]:
    copies of the DLL and its debug file, each changed in one point that
    the check promises to see."""
    pe = load(a.dll)
    dll = pe.__data__
    with open(a.debug_file, "rb") as f:
        debug = f.read()

    def patched(data, at, new):
        return data[:at] + new + data[at + len(new):]

    cases = []
    # The COFF header's machine, another target's.
    others = [m for m in TARGET_MACHINES.values() if m != TARGET_MACHINES[a.target]]
    cases.append(("another machine", patched(dll, pe.FILE_HEADER.get_field_absolute_offset("Machine"),
                                             struct.pack("<H", pefile.MACHINE_TYPE[others[0]])), debug, [], "machine: "))
    # An import from a DLL that a user's Windows lacks, in the place of kernel32's.
    kernel32 = next(e for e in pe.DIRECTORY_ENTRY_IMPORT if e.dll.lower() == b"kernel32.dll")
    cases.append(("an import from libgcc_s.dll", patched(dll, pe.get_offset_from_rva(kernel32.struct.Name),
                                                         b"libgcc_s.dll"), debug, [], "neither a system DLL nor allowed"))
    # An export the .def does not list: the first name, its last letter changed.
    first = pe.DIRECTORY_ENTRY_EXPORT.symbols[0]
    last = first.name_offset + len(first.name) - 1
    cases.append(("an export the .def does not list", patched(dll, last, b"Y" if dll[last:last + 1] == b"X" else b"X"),
                  debug, [], "unexpected exports"))
    # The resource directory's RT_VERSION entry renumbered: no VERSIONINFO.
    version = next(e for e in pe.DIRECTORY_ENTRY_RESOURCE.entries if e.id == RT_VERSION)
    cases.append(("no VERSIONINFO", patched(dll, version.struct.get_file_offset(), struct.pack("<I", 0x7FFF)), debug, [],
                  "no VERSIONINFO resource"))
    # The OS version the PE header asks for, one more.
    at = pe.OPTIONAL_HEADER.get_field_absolute_offset("MajorOperatingSystemVersion")
    cases.append(("another OS version", patched(dll, at, struct.pack("<H", pe.OPTIONAL_HEADER.MajorOperatingSystemVersion + 1)),
                  debug, [], "PE OS and subsystem version"))
    # The first TLS callback: an exported function of ours.
    base = pe.OPTIONAL_HEADER.ImageBase
    slot = pe.get_offset_from_rva(tls_callbacks(pe)[0][0] - base)
    word = "<Q" if pe.PE_TYPE == pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS else "<I"
    cases.append(("a TLS callback of ours", patched(dll, slot, struct.pack(word, base + first.address)), debug, [],
                  "is not the C runtime's own"))
    # The link to the debug file: the PDB's age in the CodeView record, or the
    # CRC of .gnu_debuglink.
    if a.debug_file.endswith(".pdb"):
        entry = codeview_entry(pe)
        at = entry.get_field_absolute_offset("Age")
        cases.append(("another PDB age", patched(dll, at, struct.pack("<I", entry.Age + 1)), debug, [],
                      "the CodeView record is"))
    else:
        name = os.path.basename(a.debug_file)
        at = section_names(pe)[".gnu_debuglink"].PointerToRawData + ((len(name) + 1 + 3) & ~3)
        cases.append(("another debug file CRC", patched(dll, at, bytes([dll[at] ^ 1])), debug, [],
                      ".gnu_debuglink is"))
    if a.debug_file.endswith(".pdb"):
        # A path of the machine written over the PDB's longest path of the
        # tree (the rest of it made a control byte, which ends a name and
        # keeps the PDB readable), from each root the build names, and in
        # the shapes a compiler and linker leave one, under roots of awkward names.
        paths = [m for m in re.finditer(rb"/lullwatch-natives/[^\0]*", debug)]
        longest = max(paths, key=lambda m: len(m.group(0)))
        shapes = [(f"{root}/ccA1b2.o", [], f"a path under {root}") for root in a.roots] + [
            ("/tmp/ccA1b2.o", ["/tmp"], "a temporary object of the compiler"),
            ("-I/home/ann/include", ["/home/ann"], "an include option"),
            ("-ffile-prefix-map=/home/ann/tree=/x", ["/home/ann/tree"], "a prefix map's folder"),
            ('"/home/ann/tree/a.cpp"', ["/home/ann/tree"], "a quoted path"),
            ("/srv/ci (2)/tree/a.cpp", ["/srv/ci (2)"], "a folder with a space and brackets"),
            ("/home/j\u00fcrgen/tree/a.cpp", ["/home/j\u00fcrgen"], "a non-ASCII name"),
        ]
        for path, roots, what in shapes:
            new = path.encode()
            if len(new) > len(longest.group(0)):
                raise SystemExit(f"pe-check: {what} is longer than the PDB's longest path")
            changed = patched(debug, longest.start(), new.ljust(len(longest.group(0)), b"\x01"))
            cases.append((what, dll, changed, roots, "paths of the machine that built it"))
    return cases


def self_test(a):
    """The check passes the DLL as built and fails each copy of mutations()."""
    errors = check(a)
    if errors:
        for e in errors:
            print("FAIL " + e)
        return 1
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        for what, dll, debug, roots, want in mutations(a):
            changed = argparse.Namespace(**vars(a))
            changed.dll = os.path.join(tmp, os.path.basename(a.dll))
            changed.debug_file = os.path.join(tmp, os.path.basename(a.debug_file))
            changed.roots = a.roots + roots
            for path, data in ((changed.dll, dll), (changed.debug_file, debug)):
                with open(path, "wb") as f:
                    f.write(data)
            found = check(changed, say=lambda line: None)
            print(f"  with {what}: " + ("; ".join(found) or "passes"))
            if not any(want in e for e in found):
                print(f"FAIL the check does not see {what}")
                failed = 1
    return failed


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--target", required=True, choices=sorted(TARGET_MACHINES), help="the Windows target built for")
    ap.add_argument("--exports", help="the .def's export names on the target, one a line, exactly the DLL's")
    ap.add_argument("--allow", action="append", default=[], help="a further DLL that may be imported")
    ap.add_argument("--require", action="append", default=[], help="DLL:symbol that must be imported")
    ap.add_argument("--exact-imports", action="append", default=[],
                    help="a DLL from which only the --require'd symbols may be imported")
    ap.add_argument("--windows-version", help="MAJOR.MINOR the PE header must ask for")
    ap.add_argument("--version", help="the version the VERSIONINFO resource must carry")
    ap.add_argument("--debug-file", help="the split debug file the DLL must link to")
    ap.add_argument("--machine-roots", help="a file naming, one a line, the folders of the machine that built "
                    "the DLL (the tree, the build folder, the cache, HOME, Zig's lib, the temporary folder), "
                    "which its PDB must not name")
    ap.add_argument("--self-test", action="store_true",
                    help="check the DLL, then copies of it (and of its debug file) changed in each point "
                         "the check promises to see: each must fail")
    ap.add_argument("dll")
    a = ap.parse_args()
    a.roots = machine_roots(a.machine_roots) if a.machine_roots else []
    if a.self_test:
        if not (a.debug_file and a.version and a.windows_version and a.exports):
            ap.error("--self-test needs --debug-file, --version, --windows-version and --exports")
        return self_test(a)
    errors = check(a)
    for e in errors:
        print("FAIL " + e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
