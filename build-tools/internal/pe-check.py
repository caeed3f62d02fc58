#!/usr/bin/env python3
"""Checks the structure of a Windows DLL as the JVM and a user's machine see it.

- the machine type (i386 for the deliverables; x86-64, arm64);
- the export table holds exactly the names the library's .def file exports
  (as the build read them from it: one name a line in the --exports file);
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
each changed in one of those points (mutations()): each copy must fail.

Reads what GNU objdump (mingw's binutils) or llvm-objdump prints (the arm64
DLLs: mingw's binutils do not read them); the symbols that name TLS
callbacks come from nm, or from llvm-pdbutil for a PDB.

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

from pdb_identity import info_stream_offset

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


def bare_symbol(name, x86):
    """A symbol as C spells it: without x86's leading underscore and stdcall @N."""
    return re.sub(r"@\d+$", "", name[1:] if x86 and name.startswith("_") else name)


class Pe:
    """The few parts of a PE image that objdump does not print plainly."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        pe = struct.unpack_from("<I", self.data, 0x3C)[0]
        _, nsections = struct.unpack_from("<HH", self.data, pe + 4)
        opt_size = struct.unpack_from("<H", self.data, pe + 20)[0]
        opt = pe + 24
        self.pe32plus = struct.unpack_from("<H", self.data, opt)[0] == 0x20B
        (self.os_major, self.os_minor, _, _,
         self.subsystem_major, self.subsystem_minor) = struct.unpack_from("<6H", self.data, opt + 40)
        dirs = opt + (112 if self.pe32plus else 96)
        ndirs = struct.unpack_from("<I", self.data, dirs - 4)[0]
        self.directories = [struct.unpack_from("<II", self.data, dirs + 8 * i) for i in range(ndirs)]
        self.image_base = struct.unpack_from("<Q" if self.pe32plus else "<I", self.data,
                                             opt + (24 if self.pe32plus else 28))[0]
        self.sections = []  # (VA, size in memory, file offset, size in the file), in order
        for i in range(nsections):
            vsize, va, raw_size, raw = struct.unpack_from("<IIII", self.data, opt + opt_size + 40 * i + 8)
            self.sections.append((va, max(vsize, raw_size), raw, raw_size))

    def read(self, rva, size):
        for va, vsize, raw, raw_size in self.sections:
            if va <= rva < va + vsize:
                start = rva - va
                return self.data[raw + start:raw + min(start + size, raw_size)].ljust(size, b"\0")
        raise ValueError(f"RVA {rva:#x} is in no section")

    def codeview(self):
        """(PDB file name, GUID, age) of the debug directory's CodeView record, or None."""
        rva, size = self.directories[6] if len(self.directories) > 6 else (0, 0)
        for at in range(0, size - size % 28, 28):
            kind, data_size, _, raw = struct.unpack_from("<IIII", self.read(rva + at, 28), 12)
            record = self.data[raw:raw + data_size]
            if kind == 2 and record[:4] == b"RSDS":  # IMAGE_DEBUG_TYPE_CODEVIEW, PDB 7.0
                guid, age = record[4:20], struct.unpack_from("<I", record, 20)[0]
                return record[24:].split(b"\0", 1)[0].decode(), guid, age
        return None

    def tls_callbacks(self):
        """(slot VA, callback VA) of each entry of the TLS directory's callback array."""
        rva, size = self.directories[9] if len(self.directories) > 9 else (0, 0)
        if not size:
            return []
        word = "<Q" if self.pe32plus else "<I"
        width = struct.calcsize(word)
        array = struct.unpack_from(word, self.read(rva + 3 * width, width))[0]
        callbacks = []
        while array:
            va = struct.unpack_from(word, self.read(array - self.image_base + width * len(callbacks), width))[0]
            if not va:
                break
            callbacks.append((array + width * len(callbacks), va))
        return callbacks

    def version_info(self):
        """(fixed file version, {string: value}) of the RT_VERSION resource, or None."""
        rva, size = self.directories[2] if len(self.directories) > 2 else (0, 0)
        if not size:
            return None
        rsrc = self.read(rva, size)

        def entries(offset):
            named, ids = struct.unpack_from("<HH", rsrc, offset + 12)
            return [struct.unpack_from("<II", rsrc, offset + 16 + 8 * i) for i in range(named + ids)]

        level = [e for e in entries(0) if e[0] == 16]  # RT_VERSION
        if not level:
            return None
        offset = level[0][1]
        while offset & 0x80000000:  # name, then language: take the first
            offset = entries(offset & 0x7FFFFFFF)[0][1]
        data_rva, data_size = struct.unpack_from("<II", rsrc, offset)
        blob = self.read(data_rva, data_size)

        def node(at):
            length, value_length, kind = struct.unpack_from("<HHH", blob, at)
            key_end = at + 6
            while blob[key_end:key_end + 2] != b"\0\0":
                key_end += 2
            key = blob[at + 6:key_end].decode("utf-16-le")
            p = (key_end + 2 + 3) & ~3
            n = value_length * 2 if kind == 1 else value_length
            value = blob[p:p + n]
            if kind == 1:
                value = value.decode("utf-16-le").rstrip("\0")
            p = (p + n + 3) & ~3
            children = []
            while p < at + length:
                child, p = node(p)
                children.append(child)
                p = (p + 3) & ~3
            return (key, value, children), at + length

        (key, fixed, children), _ = node(0)
        if key != "VS_VERSION_INFO" or struct.unpack_from("<I", fixed)[0] != 0xFEEF04BD:
            return None
        ms, ls = struct.unpack_from("<II", fixed, 8)
        file_version = f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
        strings = {}
        for key, _, tables in children:
            if key == "StringFileInfo":
                for _, _, table in tables:
                    strings.update({k: v for k, v, _ in table})
        return file_version, strings


def symbols(nm, path):
    """{VA: name} of a file's symbol table."""
    out = subprocess.run([nm, path], check=True, capture_output=True, text=True).stdout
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


def pdb_symbols(pdbutil, path, pe):
    """{VA: name} of a PDB's procedures and public symbols."""
    out = subprocess.run([pdbutil, "dump", "-symbols", "-publics", path], check=True, capture_output=True,
                         text=True).stdout
    table = {}
    for name, section, offset in re.findall(r"`([^`]+)`\n[^\n]*\baddr = (\d+):(\d+)", out):
        if 0 < int(section) <= len(pe.sections):
            table.setdefault(pe.image_base + pe.sections[int(section) - 1][0] + int(offset), name)
    return table


def debuglink(objdump, path):
    """(file name, CRC) from a .gnu_debuglink section, or None."""
    out = subprocess.run([objdump, "-s", "-j", ".gnu_debuglink", path], capture_output=True, text=True).stdout
    rows = (re.match(r" [0-9a-f]+ (.{35})", line) for line in out.splitlines())
    raw = bytes.fromhex("".join(row.group(1).replace(" ", "") for row in rows if row))
    if not raw:
        return None
    name = raw.split(b"\0", 1)[0].decode()
    crc_at = (len(name) + 1 + 3) & ~3
    return name, struct.unpack_from("<I", raw, crc_at)[0]


def shipping_checks(a, imports):
    """What a shipped deliverable promises beyond its exports and imports."""
    errors, lines = [], []
    pe = Pe(a.dll)
    for dll, syms in sorted(imports.items()):
        for sym in sorted(syms & FORBIDDEN_IMPORTS):
            errors.append(f"imports {sym} from {dll}")

    if a.windows_version:
        want = tuple(int(x) for x in a.windows_version.split("."))
        lines.append(f"  OS version {pe.os_major}.{pe.os_minor}, subsystem version "
                     f"{pe.subsystem_major}.{pe.subsystem_minor}")
        if (pe.os_major, pe.os_minor) != want or (pe.subsystem_major, pe.subsystem_minor) != want:
            errors.append(f"PE OS and subsystem version should both be {a.windows_version}")

    headers = subprocess.run([a.objdump, "-h", a.dll], check=True, capture_output=True, text=True).stdout
    debug_sections = re.findall(r"^\s*\d+\s+(\.debug\S*)", headers, re.M)
    if debug_sections:
        errors.append("debug sections shipped: " + ", ".join(debug_sections))

    callbacks = pe.tls_callbacks()
    if a.debug_file and a.debug_file.endswith(".pdb"):
        record = pe.codeview()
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
        pdbutil = re.sub(r"objdump(-\d+)?$", r"pdbutil\1", a.objdump)
        table = pdb_symbols(pdbutil, a.debug_file, pe)
    elif a.debug_file:
        link = debuglink(a.objdump, a.dll)
        with open(a.debug_file, "rb") as f:
            want_link = (os.path.basename(a.debug_file), zlib.crc32(f.read()))
        if link != want_link:
            errors.append(f".gnu_debuglink is {link}, want {want_link[0]} with CRC {want_link[1]:#010x}")
        nm = re.sub(r"objdump$", "nm", a.objdump)
        table = symbols(nm, a.debug_file)
    if a.debug_file:
        x86 = not pe.pe32plus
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
        info = pe.version_info()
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


# How each objdump prints the tables: the line that opens the export and the
# import table, and a row of each (the name its group). A line at the start
# of a line, not indented, ends a table. GNU objdump (mingw's binutils) says
# "pei-<cpu>" for the format, llvm-objdump "coff-<cpu>".
OBJDUMP_TABLES = {
    "gnu": {"exports": "[Ordinal/Name Pointer] Table", "imports": "The Import Tables",
            "export": r"\s*\[\s*\d+\]\s+(\S+)", "import": r"\s*[0-9a-f]+\s+<?\d+>?\s+(\S+)\s*$"},
    "llvm": {"exports": "Export Table:", "imports": "The Import Tables:",
             "export": r"\s+\d+\s+0x[0-9a-f]+\s+(\S+)$", "import": r"\s+\d+\s+(\S+)$"},  # ordinal RVA name; hint name
}


def parse_objdump(text):
    machine = re.search(r"file format (\S+)", text).group(1)
    tables = OBJDUMP_TABLES["llvm" if machine.startswith("coff-") else "gnu"]
    exports, imports = set(), {}
    section = None
    current_dll = None
    for line in text.splitlines():
        if line.startswith(tables["exports"]):
            section = "exports"
        elif line.startswith(tables["imports"]):
            section = "imports"
        elif line.strip() and not line[0].isspace():
            section = None
        elif section == "exports":
            m = re.match(tables["export"], line)
            if m:
                exports.add(m.group(1))
        elif section == "imports":
            m = re.match(r"\s*DLL Name:\s*(\S+)", line)
            if m:
                current_dll = m.group(1)
                imports.setdefault(current_dll, set())
                continue
            m = re.match(tables["import"], line)
            if m and current_dll:
                imports[current_dll].add(m.group(1))
    return machine, exports, imports


def check(a, say=print):
    """The errors of the DLL a.dll, as the arguments a ask; say prints what it found."""
    text = subprocess.run([a.objdump, "-p", a.dll], check=True, capture_output=True, text=True).stdout
    fmt, exports, imports = parse_objdump(text)
    errors = []
    want_format = {"i386": "pei-i386", "x86-64": "pei-x86-64", "arm64": "coff-arm64"}[a.machine]
    if fmt != want_format:
        errors.append(f"machine: {fmt}, want {want_format}")

    want = listed_exports(a.exports) if a.exports else exports
    if exports != want:
        if want - exports:
            errors.append("missing exports: " + ", ".join(sorted(want - exports)))
        if exports - want:
            errors.append("unexpected exports: " + ", ".join(sorted(exports - want)))

    allowed = SYSTEM_DLLS | {d.lower() for d in a.allow}
    for dll in sorted(imports):
        if dll.lower() not in allowed:
            errors.append(f"imports from {dll}, which is neither a system DLL nor allowed")
    for req in a.require:
        dll, sym = req.split(":", 1)
        found = {s for d, syms in imports.items() if d.lower() == dll.lower() for s in syms}
        if sym not in found:
            errors.append(f"does not import {sym} from {dll}")
    for exact in a.exact_imports:
        wanted = {r.split(":", 1)[1] for r in a.require if r.split(":", 1)[0].lower() == exact.lower()}
        found = {s for d, syms in imports.items() if d.lower() == exact.lower() for s in syms}
        if found - wanted:
            errors.append(f"imports more than it should from {exact}: " + ", ".join(sorted(found - wanted)))

    say(f"{a.dll}: {fmt}")
    say("  exports: " + ", ".join(sorted(exports)))
    for dll in sorted(imports):
        exact = dll.lower() in {e.lower() for e in a.exact_imports}
        listed = ": " + ", ".join(sorted(imports[dll])) if exact else ""
        say(f"  imports {dll}: {len(imports[dll])} symbols{listed}")
    shipping_errors, lines = shipping_checks(a, imports)
    for line in lines:
        say(line)
    return errors + shipping_errors


def mutations(a):
    """[(what, DLL bytes, debug file bytes, further roots, the error it must give)]:
    copies of the DLL and its debug file, each changed in one point that
    the check promises to see."""
    pe = Pe(a.dll)
    dll = bytes(pe.data)
    with open(a.debug_file, "rb") as f:
        debug = f.read()

    def offset(rva):
        for va, vsize, raw, _ in pe.sections:
            if va <= rva < va + vsize:
                return raw + rva - va
        raise ValueError(f"RVA {rva:#x} is in no section")

    def patched(data, at, new):
        return data[:at] + new + data[at + len(new):]

    def u32(rva):
        return struct.unpack_from("<I", dll, offset(rva))[0]

    cases = []
    # An import from a DLL that a user's Windows lacks, in the place of kernel32's.
    at = next(offset(u32(rva + 12)) for rva in range(pe.directories[1][0], 1 << 32, 20)
              if dll[offset(u32(rva + 12)):][:13].lower() == b"kernel32.dll\0")
    cases.append(("an import from libgcc_s.dll", patched(dll, at, b"libgcc_s.dll"), debug, [],
                  "neither a system DLL nor allowed"))
    # An export the .def does not list: the first name, its last letter changed.
    exports = pe.directories[0][0]
    first_function, name = u32(u32(exports + 28)), offset(u32(u32(exports + 32)))
    last = dll.index(b"\0", name) - 1
    cases.append(("an export the .def does not list", patched(dll, last, b"Y" if dll[last:last + 1] == b"X" else b"X"),
                  debug, [], "unexpected exports"))
    # The resource directory's RT_VERSION entry renumbered: no VERSIONINFO.
    resources = offset(pe.directories[2][0])
    named, ids = struct.unpack_from("<HH", dll, resources + 12)
    entry = next(resources + 16 + 8 * i for i in range(named + ids)
                 if struct.unpack_from("<I", dll, resources + 16 + 8 * i)[0] == 16)
    cases.append(("no VERSIONINFO", patched(dll, entry, struct.pack("<I", 0x7FFF)), debug, [],
                  "no VERSIONINFO resource"))
    # The OS version the PE header asks for, one more.
    optional = struct.unpack_from("<I", dll, 0x3C)[0] + 24
    cases.append(("another OS version", patched(dll, optional + 40, struct.pack("<H", pe.os_major + 1)), debug, [],
                  "PE OS and subsystem version"))
    # The first TLS callback: an exported function of ours.
    slot = pe.tls_callbacks()[0][0] - pe.image_base
    cases.append(("a TLS callback of ours", patched(dll, offset(slot), struct.pack(
        "<Q" if pe.pe32plus else "<I", pe.image_base + first_function)), debug, [], "is not the C runtime's own"))
    # The link to the debug file: the PDB's age in the CodeView record, or the
    # CRC of .gnu_debuglink.
    name = os.fsencode(os.path.basename(a.debug_file))
    if a.debug_file.endswith(".pdb"):
        at = dll.index(b"RSDS") + 20
        cases.append(("another PDB age", patched(dll, at, struct.pack("<I", struct.unpack_from("<I", dll, at)[0] + 1)),
                      debug, [], "the CodeView record is"))
    else:
        at = dll.index(name + b"\0") + ((len(name) + 1 + 3) & ~3)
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
    ap.add_argument("--objdump", required=True)
    ap.add_argument("--machine", required=True, help="i386, x86-64 or arm64")
    ap.add_argument("--exports", help="the .def's export names, one a line, exactly the DLL's")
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
