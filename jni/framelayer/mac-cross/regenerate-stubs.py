#!/usr/bin/env python3
"""Writes the fake SDK's library stubs (TAPI v4 .tbd text files).

Each stub lists just the symbols that the given Mach-O objects leave
undefined (`llvm-nm -u`) and that the library below claims, so the fake
SDK offers no more than the painter uses, for each architecture the objects
are built for (x86_64, arm64). Which library holds which symbol, and for
which architectures, is the table below: it is what this SDK assumes about
macOS. A symbol that no library claims is an error, and so is one that an
object of an architecture the library lacks uses (JavaNativeFoundation has
no arm64).

    regenerate-stubs.py [--nm LLVM_NM] [--check] OBJECT...

--check writes nothing and fails when a committed stub differs from what
the objects give.
"""
import argparse
import fnmatch
import os
import struct
import subprocess
import sys

# The fake SDK's tree, beside this script.
HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sdk")
FRAMEWORKS = "common/System/Library/Frameworks"

# The architectures of the slices, by Mach-O CPU type.
ARCHS = {0x01000007: "x86_64", 0x0100000C: "arm64"}
BOTH = ("x86_64", "arm64")

# (stubs: [(file under sdk/, install name)], the symbols it holds as
# globs over Mach-O names[, the architectures it has, if not both]). The
# first library whose globs match takes a symbol.
LIBRARIES = [
    ([("common/usr/lib/libobjc.tbd", "/usr/lib/libobjc.A.dylib")],
     ["_objc_*", "___objc_personality_v0", "__objc_empty_cache", "_OBJC_CLASS_$_NSObject",
      "_OBJC_METACLASS_$_NSObject"]),
    ([("common/usr/lib/libSystem.tbd", "/usr/lib/libSystem.B.dylib")],
     ["dyld_stub_binder", "_mem*", "__NSConcrete*Block", "__Block_*", "__Unwind_*"]),
    ([("common/usr/lib/libc++.tbd", "/usr/lib/libc++.1.dylib")],
     ["___cxa_*", "___gxx_personality_v0", "__ZSt*"]),
    ([(f"{FRAMEWORKS}/Foundation.framework/Foundation.tbd",
       "/System/Library/Frameworks/Foundation.framework/Versions/C/Foundation")],
     ["_OBJC_CLASS_$_NS*", "_OBJC_METACLASS_$_NS*", "_OBJC_EHTYPE_$_NS*", "_NSDefaultRunLoopMode"]),
    ([(f"{FRAMEWORKS}/AppKit.framework/AppKit.tbd",
       "/System/Library/Frameworks/AppKit.framework/Versions/C/AppKit")],
     ["_NS*RunLoopMode"]),
    ([(f"{FRAMEWORKS}/CoreFoundation.framework/CoreFoundation.tbd",
       "/System/Library/Frameworks/CoreFoundation.framework/Versions/A/CoreFoundation")],
     ["_CF*", "_kCF*", "___CFConstantStringClassReference"]),
    ([(f"{FRAMEWORKS}/CoreGraphics.framework/CoreGraphics.tbd",
       "/System/Library/Frameworks/CoreGraphics.framework/Versions/A/CoreGraphics")],
     ["_CG*", "_kCG*"]),
    # Linked by name; the painter takes nothing from it directly.
    ([(f"{FRAMEWORKS}/ApplicationServices.framework/ApplicationServices.tbd",
       "/System/Library/Frameworks/ApplicationServices.framework/Versions/A/ApplicationServices")],
     []),
    ([(f"{FRAMEWORKS}/QuartzCore.framework/QuartzCore.tbd",
       "/System/Library/Frameworks/QuartzCore.framework/Versions/A/QuartzCore")],
     ["_OBJC_CLASS_$_CA*", "_kCA*"]),
    # SDKs up to Xcode 12.1 keep it inside JavaVM.framework; later ones at the top.
    ([("javavm/System/Library/Frameworks/JavaVM.framework/Frameworks/JavaNativeFoundation.framework/JavaNativeFoundation.tbd",
       "/System/Library/Frameworks/JavaVM.framework/Versions/A/Frameworks/JavaNativeFoundation.framework/Versions/A/JavaNativeFoundation"),
      ("toplevel/System/Library/Frameworks/JavaNativeFoundation.framework/JavaNativeFoundation.tbd",
       "/System/Library/Frameworks/JavaNativeFoundation.framework/Versions/A/JavaNativeFoundation")],
     ["_JNF*", "_OBJC_CLASS_$_JNF*"], ("x86_64",)),
    # The JDK's, found through the run-path of the launcher that loads the
    # painter: no stub, the slices link the real libjawt.dylib of a pinned
    # Mac Java runtime of their architecture (sdk.cmake).
    ([], ["_JAWT_*"]),
]

# What the linker itself binds to: lazy calls go through dyld_stub_binder.
LINKER_NEEDS = {"dyld_stub_binder"}

# How a stub lists Objective-C symbols: by class, without the prefix. A
# class's entry stands for its metaclass as well.
OBJC_KINDS = [("_OBJC_CLASS_$_", "objc-classes"), ("_OBJC_METACLASS_$_", "objc-classes"),
              ("_OBJC_EHTYPE_$_", "objc-eh-types")]


def arch_of(path):
    with open(path, "rb") as f:
        magic, cputype = struct.unpack("<II", f.read(8))
    if magic != 0xFEEDFACF or cputype not in ARCHS:
        raise SystemExit(f"{path}: not a 64-bit x86_64 or arm64 Mach-O object")
    return ARCHS[cputype]


def archs_of(library):
    return library[2] if len(library) > 2 else BOTH


def undefined_symbols(nm, path):
    out = subprocess.run([nm, "-u", "--just-symbol-name", path], check=True, capture_output=True, text=True).stdout
    return {line.strip() for line in out.splitlines() if line.strip() and not line.endswith(":")}


def targets(archs):
    return "[ " + ", ".join(f"{arch}-macos" for arch in archs) + " ]"


def stub_text(install_name, archs, symbols):
    """symbols: {symbol: the architectures whose objects use it}."""
    lines = ["--- !tapi-tbd", "tbd-version:     4", f"targets:         {targets(archs)}",
             f"install-name:    '{install_name}'"]
    # One export section for each set of architectures, those of both first.
    sections = {}
    for symbol, used_by in sorted(symbols.items()):
        lists = sections.setdefault(tuple(a for a in archs if a in used_by), {"symbols": []})
        for prefix, kind in OBJC_KINDS:
            if symbol.startswith(prefix):
                name = symbol[len(prefix):]
                if name not in lists.setdefault(kind, []):
                    lists[kind].append(name)
                break
        else:
            lists["symbols"].append(symbol)
    if sections:
        lines.append("exports:")
    for section_archs in sorted(sections, key=lambda a: (-len(a), a)):
        lists = sections[section_archs]
        lines.append(f"  - targets:         {targets(section_archs)}")
        for kind in ["symbols"] + sorted({k for _, k in OBJC_KINDS}, key=["objc-classes", "objc-eh-types"].index):
            if lists.get(kind):
                lines.append(f"    {kind + ':':<17}[ " + ", ".join(lists[kind]) + " ]")
    lines.append("...")
    return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--nm", default="llvm-nm-14")
    ap.add_argument("--check", action="store_true")
    ap.add_argument("objects", nargs="+")
    a = ap.parse_args()

    used = {}  # symbol: the architectures whose objects use it
    for path in a.objects:
        arch = arch_of(path)
        for symbol in undefined_symbols(a.nm, path) | LINKER_NEEDS:
            used.setdefault(symbol, set()).add(arch)
    claimed = {i: {} for i in range(len(LIBRARIES))}
    errors = []
    for symbol, archs in sorted(used.items()):
        owner = next((i for i, (_, globs, *_) in enumerate(LIBRARIES)
                      if any(fnmatch.fnmatchcase(symbol, g) for g in globs)), None)
        if owner is None:
            errors.append(f"no library of the fake SDK is known to hold {symbol}")
            continue
        lacking = archs - set(archs_of(LIBRARIES[owner]))
        if lacking:
            errors.append(f"{symbol} is used for {', '.join(sorted(lacking))}, which "
                          f"{LIBRARIES[owner][0][0][1]} does not have")
        claimed[owner][symbol] = archs
    if errors:
        print("\n".join(errors), file=sys.stderr)
        return 1

    stale = []
    for i, library in enumerate(LIBRARIES):
        for path, install_name in library[0]:
            text = stub_text(install_name, archs_of(library), claimed[i])
            full = os.path.join(HERE, path)
            current = open(full).read() if os.path.exists(full) else None
            if current == text:
                continue
            if a.check:
                stale.append(path)
            else:
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w") as f:
                    f.write(text)
                print("wrote " + path)
    if stale:
        print("stale stubs (run jni/framelayer/mac-cross/regenerate-stubs.py on the built object): "
              + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
