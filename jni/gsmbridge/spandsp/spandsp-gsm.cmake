# spandsp's GSM 06.10 codec as the target `spandsp::gsm0610`.
#
# Linux links Debian's libspandsp. Debian has no mingw spandsp, so the Windows
# targets compile spandsp's GSM 06.10 units from Debian's source tarball,
# fetched once per machine into a shared cache (fetch-spandsp.sh beside this)
# and unpacked into the build tree; nothing of spandsp is kept in the
# repository.
include_guard(GLOBAL)

if(NOT WIN32)
  find_path(SPANDSP_INCLUDE_DIR spandsp/gsm0610.h REQUIRED)
  find_library(SPANDSP_LIBRARY spandsp REQUIRED)
  add_library(spandsp::gsm0610 UNKNOWN IMPORTED GLOBAL)
  set_target_properties(spandsp::gsm0610 PROPERTIES
    IMPORTED_LOCATION "${SPANDSP_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${SPANDSP_INCLUDE_DIR}")
  return()
endif()

set(spandsp_dir "${CMAKE_BINARY_DIR}/_deps/spandsp")
execute_process(
  COMMAND "${CMAKE_CURRENT_LIST_DIR}/fetch-spandsp.sh"
  OUTPUT_VARIABLE spandsp_tarball OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_VARIABLE why ERROR_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE fetched)
if(NOT fetched EQUAL 0)
  message(FATAL_ERROR "${why}")
elseif(why)
  message(STATUS "${why}")
endif()
file(GLOB spandsp_src_dir "${spandsp_dir}/source/spandsp-*/src")
if(NOT spandsp_src_dir)
  file(ARCHIVE_EXTRACT INPUT "${spandsp_tarball}" DESTINATION "${spandsp_dir}/source"
       PATTERNS "*/src/gsm0610_*" "*/src/floating_fudge.h" "*/src/mmx_sse_decs.h" "*/src/spandsp/*")
  file(GLOB spandsp_src_dir "${spandsp_dir}/source/spandsp-*/src")
endif()

# What autoconf would have found for mingw-w64: its C library has the float
# math functions that floating_fudge.h otherwise defines itself.
set(math_functions SINF COSF TANF ASINF ACOSF ATANF ATAN2F CEILF FLOORF POWF EXPF LOGF LOG10F LRINT LRINTF)
set(config "#define HAVE_MATH_H 1\n#define HAVE_TGMATH_H 1\n")
foreach(fn IN LISTS math_functions)
  string(APPEND config "#define HAVE_${fn} 1\n")
endforeach()
# Written only when the content changes, so that a reconfigure rebuilds nothing.
file(CONFIGURE OUTPUT "${spandsp_dir}/config/config.h" CONTENT "${config}" @ONLY)
# spandsp's telephony.h declares every function dllimport __stdcall whenever
# _M_IX86 or _M_X64 is defined, as mingw-w64 defines them; the codec links
# statically into each DLL, so its declarations stay plain C.
file(CONFIGURE OUTPUT "${spandsp_dir}/config/static-prelude.h"
  CONTENT "#include <_mingw.h>\n#undef _M_IX86\n#undef _M_X64\n#undef _M_AMD64\n" @ONLY)

file(GLOB spandsp_gsm_sources "${spandsp_src_dir}/gsm0610_*.c")
add_library(spandsp_gsm0610 STATIC ${spandsp_gsm_sources})
target_compile_definitions(spandsp_gsm0610 PRIVATE HAVE_CONFIG_H)
target_include_directories(spandsp_gsm0610 PRIVATE "${spandsp_dir}/config" "${spandsp_src_dir}")
target_include_directories(spandsp_gsm0610 SYSTEM INTERFACE "${spandsp_src_dir}")
target_compile_options(spandsp_gsm0610 PUBLIC "SHELL:-include ${spandsp_dir}/config/static-prelude.h")
# Foreign code: its warnings are not ours to fix.
target_compile_options(spandsp_gsm0610 PRIVATE -w)
add_library(spandsp::gsm0610 ALIAS spandsp_gsm0610)
