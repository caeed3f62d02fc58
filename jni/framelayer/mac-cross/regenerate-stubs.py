#!/usr/bin/env python3
"""Writes the stand-in SDK's library stubs (TAPI v4 .tbd text files).

Each stub lists just the symbols that the given Mach-O objects leave
undefined (`llvm-nm -u`) and that the library below claims, so the stand-in
SDK offers no more than the painter uses. Which library holds which symbol
is the table below: it is what this SDK assumes about macOS. A symbol that
no library claims is an error.

    regenerate-stubs.py [--nm LLVM_NM] [--check] OBJECT...

--check writes nothing and fails when a committed stub differs from what
the objects give.
"""
import argparse
import fnmatch
import os
import subprocess
import sys

# The stand-in SDK's tree, beside this script.
HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sdk")
FRAMEWORKS = "sdk/System/Library/Frameworks"

# (stubs: [(file under sdk/, install name)], the symbols it holds as
# globs over Mach-O names). The first library whose globs match takes a symbol.
LIBRARIES = [
    ([("sdk/usr/lib/libobjc.tbd", "/usr/lib/libobjc.A.dylib")],
     ["_objc_*", "___objc_personality_v0", "_OBJC_CLASS_$_NSObject"]),
    ([("sdk/usr/lib/libSystem.tbd", "/usr/lib/libSystem.B.dylib")],
     ["dyld_stub_binder", "_mem*", "__NSConcrete*Block", "__Block_*", "__Unwind_*"]),
    ([("sdk/usr/lib/libc++.tbd", "/usr/lib/libc++.1.dylib")],
     ["___cxa_*", "___gxx_personality_v0", "__ZSt*"]),
    ([(f"{FRAMEWORKS}/Foundation.framework/Foundation.tbd",
       "/System/Library/Frameworks/Foundation.framework/Versions/C/Foundation")],
     ["_OBJC_CLASS_$_NS*", "_OBJC_EHTYPE_$_NS*"]),
    ([(f"{FRAMEWORKS}/CoreFoundation.framework/CoreFoundation.tbd",
       "/System/Library/Frameworks/CoreFoundation.framework/Versions/A/CoreFoundation")],
     ["_CF*", "_kCF*"]),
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
     ["_JNF*", "_OBJC_CLASS_$_JNF*"]),
    # The JDK's, found through the run-path of the launcher that loads the painter.
    ([("jdk/lib/libjawt.tbd", "@rpath/libjawt.dylib")], ["_JAWT_*"]),
]

# What the linker itself binds to: lazy calls go through dyld_stub_binder.
LINKER_NEEDS = {"dyld_stub_binder"}

# How a stub lists Objective-C symbols: by class, without the prefix.
OBJC_KINDS = [("_OBJC_CLASS_$_", "objc-classes"), ("_OBJC_EHTYPE_$_", "objc-eh-types")]


def undefined_symbols(nm, objects):
    out = subprocess.run([nm, "-u", "--just-symbol-name", *objects],
                         check=True, capture_output=True, text=True).stdout
    return {line.strip() for line in out.splitlines() if line.strip() and not line.endswith(":")}


def stub_text(install_name, symbols):
    lines = ["--- !tapi-tbd", "tbd-version:     4", "targets:         [ x86_64-macos ]",
             f"install-name:    '{install_name}'"]
    lists = {"symbols": []}
    for symbol in sorted(symbols):
        for prefix, kind in OBJC_KINDS:
            if symbol.startswith(prefix):
                lists.setdefault(kind, []).append(symbol[len(prefix):])
                break
        else:
            lists["symbols"].append(symbol)
    if any(lists.values()):
        lines += ["exports:", "  - targets:         [ x86_64-macos ]"]
        for kind in ["symbols"] + [k for _, k in OBJC_KINDS]:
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

    claimed = {i: set() for i in range(len(LIBRARIES))}
    unclaimed = []
    for symbol in sorted(undefined_symbols(a.nm, a.objects) | LINKER_NEEDS):
        owner = next((i for i, (_, globs) in enumerate(LIBRARIES)
                      if any(fnmatch.fnmatchcase(symbol, g) for g in globs)), None)
        if owner is None:
            unclaimed.append(symbol)
        else:
            claimed[owner].add(symbol)
    if unclaimed:
        print("no library of the stand-in SDK is known to hold: " + ", ".join(unclaimed), file=sys.stderr)
        return 1

    stale = []
    for i, (stubs, _) in enumerate(LIBRARIES):
        for path, install_name in stubs:
            text = stub_text(install_name, claimed[i])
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
