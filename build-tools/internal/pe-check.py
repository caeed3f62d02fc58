#!/usr/bin/env python3
"""Checks the structure of a Windows DLL as the JVM and a user's machine see it.

- the machine type (i386 for the deliverables);
- the export table holds exactly the names the library's .def file exports
  (as the build read them from it: one name a line in the --exports file);
- every imported DLL is a Windows system DLL or explicitly allowed, so no
  mingw runtime DLL (libgcc, libstdc++, winpthread) is needed;
- the imports the library must bind at load time are there.

Prints the exports and imports, so a CI log shows them.
"""
import argparse
import re
import subprocess
import sys

SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "user32.dll", "gdi32.dll", "ole32.dll",
               "oleaut32.dll", "advapi32.dll", "powrprof.dll"}


def listed_exports(path):
    with open(path) as f:
        return {line.strip() for line in f if line.strip()}


def parse_objdump(text):
    machine = re.search(r"file format (\S+)", text).group(1)
    exports, imports = set(), {}
    section = None
    current_dll = None
    for line in text.splitlines():
        if line.startswith("[Ordinal/Name Pointer] Table"):
            section = "exports"
            continue
        if line.startswith("The Import Tables"):
            section = "imports"
            continue
        if line.startswith("The Export Tables") or not line.strip():
            if section == "exports" and not line.strip():
                section = None
            continue
        if section == "exports":
            m = re.match(r"\s*\[\s*\d+\]\s+(\S+)", line)
            if m:
                exports.add(m.group(1))
        elif section == "imports":
            m = re.match(r"\s*DLL Name:\s*(\S+)", line)
            if m:
                current_dll = m.group(1)
                imports.setdefault(current_dll, set())
                continue
            m = re.match(r"\s*[0-9a-f]+\s+<?\d+>?\s+(\S+)\s*$", line)
            if m and current_dll:
                imports[current_dll].add(m.group(1))
        if line.startswith("The Function Table") or line.startswith("PE File Base Relocations"):
            section = None
    return machine, exports, imports


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--objdump", required=True)
    ap.add_argument("--machine", required=True, help="i386 or x86-64")
    ap.add_argument("--exports", required=True, help="the .def's export names, one a line")
    ap.add_argument("--allow", action="append", default=[], help="a further DLL that may be imported")
    ap.add_argument("--require", action="append", default=[], help="DLL:symbol that must be imported")
    ap.add_argument("--exact-imports", action="append", default=[],
                    help="a DLL from which only the --require'd symbols may be imported")
    ap.add_argument("dll")
    a = ap.parse_args()

    text = subprocess.run([a.objdump, "-p", a.dll], check=True, capture_output=True, text=True).stdout
    fmt, exports, imports = parse_objdump(text)
    errors = []
    want_format = {"i386": "pei-i386", "x86-64": "pei-x86-64"}[a.machine]
    if fmt != want_format:
        errors.append(f"machine: {fmt}, want {want_format}")

    want = listed_exports(a.exports)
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

    print(f"{a.dll}: {fmt}")
    print("  exports: " + ", ".join(sorted(exports)))
    for dll in sorted(imports):
        exact = dll.lower() in {e.lower() for e in a.exact_imports}
        listed = ": " + ", ".join(sorted(imports[dll])) if exact else ""
        print(f"  imports {dll}: {len(imports[dll])} symbols{listed}")
    for e in errors:
        print("FAIL " + e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
