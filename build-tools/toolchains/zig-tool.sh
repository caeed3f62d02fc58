#!/usr/bin/env bash
# The compilers and binary tools of a build by the pinned Zig
# (zig-aarch64.cmake, which writes into the build tree a launcher for each
# tool and the settings they share: the zig binary, its caches, the target).
#   zig-tool.sh SETTINGS TOOL [ARGUMENTS...]
# TOOL is cc or c++ (compile; link a program as Zig does; link a DLL as
# below), ar, ranlib, dlltool, windres, or builtins (the archive of compiler
# builtins a DLL links, without debug information, as the C runtime's below;
# every configure builds it unless this Zig built it).
#
# A DLL is linked twice. Zig's own link (`zig cc -v`) says what mingw-w64's C
# runtime and the system libraries are for these flags, building what its
# cache lacks; that line is then run again by Zig's lld-link, changed where
# Zig gives no say:
#   - the PDB goes beside the DLL, which names it without a path (/PDBALTPATH);
#   - no time stamps (/Brepro), and every path on the line is relative to the
#     build tree or in Zig's cache, with the current folder recorded as a
#     fixed name (/PDBSOURCEPATH): the same commit links the same bytes, PDB
#     included, in any checkout; the PDB's GUID and the time stamp fields are
#     then made from the DLL's bytes (internal/pdb_identity.py says why), so
#     that the DLL is the same wherever the caches are;
#   - the C runtime's archives and objects, which Zig built into its cache,
#     are checked against the SHA-256 each had when a link first took it, and
#     taken as copies without debug information and with plain member
#     names (zig-crt.py says why), kept in the build tree by Zig's hash and
#     given to lld by file name from the DLL's staging folder;
#   - unreferenced code and data are dropped and identical functions folded
#     (/OPT:REF,ICF; lld keeps everything once it writes a PDB);
#   - Zig's compiler_rt, one object holding every builtin with ~10 KB of
#     tables that are not COMDAT and so never dropped, is replaced by the same
#     builtins compiled one source file each, placed last: a DLL takes only
#     what nothing before provides (mingw's run-time relocator needs
#     __chkstk; memcpy and the like come from msvcrt.dll, as on the other
#     Windows targets).
set -euo pipefail
settings=$1
tool=$2
shift 2
# shellcheck source=/dev/null
source "$settings"
export ZIG_GLOBAL_CACHE_DIR=$zig_cache/global ZIG_LOCAL_CACHE_DIR=$zig_cache/local

# builtins: Zig's compiler_rt sources, as its compiler_rt.zig lists them, each
# compiled on its own, in one archive; built again only by another Zig (a
# stamp beside it names the one that built it).
builtins() {
  local work jobs
  [ "$(cat "$builtins.zig" 2>/dev/null)" != "$zig -fstrip" ] || return 0
  work=$(mktemp -d)
  trap 'rm -rf "$work"' RETURN
  jobs=$("$(dirname "$0")/../internal/jobs.sh")
  grep -o '@import("compiler_rt/[a-z0-9_]*\.zig")' "$zig_lib/compiler_rt.zig" | sed 's/.*\/\(.*\)\.zig")/\1/' \
    | sort -u >"$work/sources"
  # Each in a folder of its own: Zig leaves an intermediate object beside its output.
  (cd "$work" && xargs -P "$jobs" -I{} sh -c 'mkdir -p "$1" && cd "$1" && exec "$2" build-obj -target "$3" \
    -OReleaseFast -fstrip "$4/compiler_rt/$1.zig" -femit-bin="$1.o"' sh {} "$zig" "$zig_target" "$zig_lib" <sources)
  sed 's/.*/&\/&.o/' "$work/sources" >"$work/objects"
  (cd "$work" && xargs "$zig" ar rcs "$work/builtins.lib" <objects)
  mkdir -p "$(dirname "$builtins")"
  cmp -s "$work/builtins.lib" "$builtins" || mv "$work/builtins.lib" "$builtins"
  echo "$zig -fstrip" >"$builtins.zig"
}

# relative PATH: PATH as the line gives it, or relative to the current folder
# when it is in the build tree.
relative() {
  case $1 in
    "$build_dir"/*) realpath -ms --relative-to=. "$1" ;;
    *) echo "$1" ;;
  esac
}

# crt PATH: the name, in the staging folder, of the copy of PATH (a C
# runtime file in Zig's cache) that the link takes; made once per build tree.
crt() {
  local copy
  copy=$(dirname "$builtins")/crt/$(basename "$(dirname "$1")")/$(basename "$1")
  if [ ! -e "$copy" ]; then
    mkdir -p "$(dirname "$copy")"
    python3 "$(dirname "$0")/zig-crt.py" llvm-objcopy-14 llvm-ar-14 "$1" "$copy.$$"
    mv -f "$copy.$$" "$copy"
  fi
  [ ! -e "$stage/crt/$(basename "$1")" ] || { echo "zig-tool: two files named $(basename "$1") on Zig's link line" >&2; exit 1; }
  mkdir -p "$stage/crt"
  ln -s "$copy" "$stage/crt/$(basename "$1")"
  echo "$stage/crt/$(basename "$1")"
}

link_dll() {
  local out="" implib="" implib_name args=() stage name line words kept=() word value here rel taken problems
  while [ $# -gt 0 ]; do
    case $1 in
      -o) out=$2; shift 2; continue ;;
      -Wl,--out-implib,*) implib=${1#-Wl,--out-implib,}; shift; continue ;;
    esac
    args+=("$1")
    shift
  done
  [ -n "$out" ] || { echo "zig-tool: a DLL link without -o" >&2; exit 1; }
  name=$(basename "$out")
  # Each DLL stages in a folder of its own: several link in one folder at once.
  stage=.zig-link-$name
  rm -rf "$stage"
  mkdir -p "$stage/zig"
  if ! "$zig" "$tool" -target "$zig_target" "${args[@]}" -o "$stage/zig/$name" -v >"$stage/zig.log" 2>&1; then
    grep -v '^ar rcs ' "$stage/zig.log" >&2
    exit 1
  fi
  line=$(grep '^lld-link ' "$stage/zig.log" | tail -n 1)
  [ -n "$line" ] || { echo "zig-tool: Zig's link of $name printed no lld-link line ($stage/zig.log)" >&2; exit 1; }
  # Zig prints the line unquoted: the folders that may hold a space (the
  # caches', the build tree's) are split off as one word each and put back.
  line=${line//"$zig_cache"/@zig_cache@}
  line=${line//"$zig_lib"/@zig_lib@}
  line=${line//"$build_dir"/@build_dir@}
  read -ra words <<<"${line#lld-link }"
  # What the link takes from Zig's global cache, which Zig built there
  # itself and nothing there vouches for: each file against the SHA-256 noted
  # when a DLL's link first took it (tree-check.py keeps the list).
  taken=()
  for word in "${words[@]}"; do
    [[ $word != @zig_cache@/global/* || $word == */compiler_rt.lib ]] || taken+=("$zig_cache${word#@zig_cache@}")
  done
  if [ ${#taken[@]} -gt 0 ] && ! problems=$(python3 "$(dirname "$0")/../internal/tree-check.py" \
      --manifest "$zig_cache/global.sha256" "$zig_cache/global" "${taken[@]}"); then
    echo "zig-tool: Zig's cache $zig_cache/global does not hold what Zig built there: $problems." \
      "Remove $zig_cache to have Zig build it again." >&2
    exit 1
  fi
  for word in "${words[@]}"; do
    word=${word//@zig_cache@/$zig_cache}
    word=${word//@zig_lib@/$zig_lib}
    word=${word//@build_dir@/$build_dir}
    case $word in
      -PDB:* | -PDBALTPATH:* | -OUT:* | -IMPLIB:* | */compiler_rt.lib) continue ;;
      -*:/*)
        value=${word#*:}
        kept+=("${word%%:*}:$(relative "$value")") ;;
      -*) kept+=("$word") ;;
      *)
        [ -e "$word" ] || { echo "zig-tool: '$word' of Zig's link line is no file" >&2; exit 1; }
        case $word in
          /* | ../*) [[ $word == "$build_dir"/* ]] || word=$(crt "$word") ;;
        esac
        kept+=("$(relative "$word")") ;;
    esac
  done
  implib_name=$(basename "${implib:-${name%.*}.lib}")
  here=/lullwatch-natives/build/$(basename "$build_dir")
  rel=$(realpath -ms --relative-to="$build_dir" .)
  [ "$rel" = . ] || here=$here/$rel
  "$zig" lld-link "${kept[@]}" "$(relative "$builtins")" \
    "-OUT:$stage/$name" "-IMPLIB:$stage/$implib_name" "-PDB:$stage/${name%.*}.pdb" -PDBALTPATH:%_PDB% \
    "-PDBSOURCEPATH:$here" -Brepro -OPT:REF -OPT:ICF
  "$(dirname "$0")/../internal/pdb_identity.py" "$stage/$name" "$stage/${name%.*}.pdb"
  mv -f "$stage/$name" "$out"
  mv -f "$stage/${name%.*}.pdb" "${out%.*}.pdb"
  if [ -n "$implib" ]; then
    mv -f "$stage/$implib_name" "$implib"
  fi
  [ -n "${ZIG_TOOL_KEEP:-}" ] || rm -rf "$stage"
}

case $tool in
  cc | c++)
    for arg in "$@"; do
      case $arg in
        # Zig's headers by one name wherever its cache is.
        -c | -E | -S | -M | -MM) exec "$zig" "$tool" -target "$zig_target" "-ffile-prefix-map=$zig_lib=/zig/lib" "$@" ;;
      esac
    done
    for arg in "$@"; do
      [ "$arg" != -shared ] || { link_dll "$@"; exit 0; }
    done
    exec "$zig" "$tool" -target "$zig_target" "$@" ;;
  ar | ranlib) exec "$zig" "$tool" "$@" ;;
  dlltool) exec "$zig" dlltool -m "$dlltool_machine" "$@" ;;
  # Debian's llvm-windres, preprocessing with clang, against Zig's Windows headers.
  windres) exec llvm-windres-14 "--target=$rc_target" "--include-dir=$zig_lib/libc/include/any-windows-any" "$@" ;;
  builtins) builtins ;;
  *) echo "zig-tool: no tool '$tool'" >&2; exit 1 ;;
esac
