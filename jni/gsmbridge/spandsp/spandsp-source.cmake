# What spandsp's GSM 06.10 units are compiled from, made the same way by the
# configure (spandsp-gsm.cmake) and by the check before every build
# (spandsp-source-check.cmake): the pinned tarball, the part of it that is
# unpacked, and the config headers written in place of autoconf's.
include_guard(GLOBAL)
include("${CMAKE_CURRENT_LIST_DIR}/../../../build-tools/cmake/fetch.cmake")

# spandsp_tarball(<var> [<cache>]): the path of the tarball that spandsp.pin
# names, fetched into the cache (build-tools/internal/cache-dir.sh, or
# <cache>) when it is not there yet; stops with fetch-spandsp.sh's reason when
# the cached one is not the pinned one.
function(spandsp_tarball var)
  set(env "")
  if(ARGC GREATER 1)
    set(env "${CMAKE_COMMAND}" -E env "LULLWATCH_CACHE_DIR=${ARGV1}")
  endif()
  lullwatch_fetch(tarball ${env} "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/fetch-spandsp.sh")
  set(${var} "${tarball}" PARENT_SCOPE)
endfunction()

# The tarball's files the units need: the units, their own headers and the
# public headers they include.
set(spandsp_patterns "*/src/gsm0610_*" "*/src/floating_fudge.h" "*/src/mmx_sse_decs.h" "*/src/spandsp/*")

# spandsp_extract(<tarball> <dir>): those files, unpacked afresh into
# <dir>/spandsp-<version>/.
function(spandsp_extract tarball dir)
  file(REMOVE_RECURSE "${dir}")
  file(ARCHIVE_EXTRACT INPUT "${tarball}" DESTINATION "${dir}" PATTERNS ${spandsp_patterns})
endfunction()

# spandsp_write_config(<dir> <windows>): config.h, what autoconf would have
# found, and for Windows static-prelude.h, which each unit includes first.
# Each is written only when its content changes, so that a reconfigure
# rebuilds nothing.
function(spandsp_write_config dir windows)
  # The C library has the float math functions that floating_fudge.h
  # otherwise defines itself.
  set(math_functions SINF COSF TANF ASINF ACOSF ATANF ATAN2F CEILF FLOORF POWF EXPF LOGF LOG10F LRINT LRINTF)
  set(config "#define HAVE_MATH_H 1\n#define HAVE_TGMATH_H 1\n")
  foreach(fn IN LISTS math_functions)
    string(APPEND config "#define HAVE_${fn} 1\n")
  endforeach()
  file(CONFIGURE OUTPUT "${dir}/config.h" CONTENT "${config}" @ONLY)
  # spandsp's telephony.h declares every function dllimport __stdcall whenever
  # _M_IX86 or _M_X64 is defined, as mingw-w64 defines them; the codec links
  # statically into each DLL, so its declarations stay plain C.
  if(windows)
    file(CONFIGURE OUTPUT "${dir}/static-prelude.h"
      CONTENT "#include <_mingw.h>\n#undef _M_IX86\n#undef _M_X64\n#undef _M_AMD64\n" @ONLY)
  endif()
endfunction()
