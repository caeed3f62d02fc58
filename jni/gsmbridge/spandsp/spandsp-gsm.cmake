# spandsp's GSM 06.10 codec as the target `spandsp::gsm0610`.
#
# Linux links Debian's libspandsp. Debian has no mingw spandsp, so the Windows
# targets compile spandsp's GSM 06.10 units from the source tarball that
# spandsp.pin names, fetched once per machine into a shared cache
# (fetch-spandsp.sh beside this, which checks it against the pin) and unpacked
# into the build tree; so does the fuzzing build, to carry its instrumentation
# into the codec. Nothing of spandsp is kept in the repository.
include_guard(GLOBAL)

# spandsp_gsm0610_from_source(<target>): a static library of the pinned
# spandsp's GSM 06.10 units, compiled with the flags of the directory that
# asks for it (a caller may replace them). The unpacked tree is checked
# against the tarball at configure time and again before every build of
# <target>: an edit there is never compiled.
function(spandsp_gsm0610_from_source target)
  spandsp_unpack()
  set(spandsp_dir "${CMAKE_BINARY_DIR}/_deps/spandsp")
  file(GLOB spandsp_src_dir "${spandsp_dir}/source/spandsp-*/src")
  file(GLOB sources "${spandsp_src_dir}/gsm0610_*.c")
  add_library(${target} STATIC ${sources})
  add_dependencies(${target} spandsp_source_check)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_definitions(${target} PRIVATE HAVE_CONFIG_H)
  target_include_directories(${target} PRIVATE "${spandsp_dir}/config" "${spandsp_src_dir}")
  target_include_directories(${target} SYSTEM INTERFACE "${spandsp_src_dir}")
  if(WIN32)
    target_compile_options(${target} PUBLIC "SHELL:-include ${spandsp_dir}/config/static-prelude.h")
  endif()
  # Foreign code: its warnings are not ours to fix.
  target_compile_options(${target} PRIVATE -w)
  # The codec shifts negative values left throughout, meaning the two's
  # complement result that gcc and clang give (and C++20 and C23 define);
  # every other check of the sanitizers stays on.
  if(LULLWATCH_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=shift-base)
  endif()
endfunction()

# Once per configure: the pinned tarball, the list of what its units are
# (<build>/_deps/spandsp/source.sha256), the tree unpacked from it, and the
# target that checks the tree before a build.
function(spandsp_unpack)
  get_property(done GLOBAL PROPERTY spandsp_unpacked)
  if(done)
    return()
  endif()
  set_property(GLOBAL PROPERTY spandsp_unpacked TRUE)
  set(spandsp_dir "${CMAKE_BINARY_DIR}/_deps/spandsp")
  execute_process(
    COMMAND "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/fetch-spandsp.sh"
    OUTPUT_VARIABLE tarball OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_VARIABLE why ERROR_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE fetched)
  if(NOT fetched EQUAL 0)
    message(FATAL_ERROR "${why}")
  elseif(why)
    message(STATUS "${why}")
  endif()

  # What the tarball holds, unpacked afresh and hashed; the tree compiled is
  # unpacked only where there is none yet, so a reconfigure rebuilds nothing.
  set(fresh "${spandsp_dir}/unpacking")
  file(REMOVE_RECURSE "${fresh}")
  file(ARCHIVE_EXTRACT INPUT "${tarball}" DESTINATION "${fresh}"
       PATTERNS "*/src/gsm0610_*" "*/src/floating_fudge.h" "*/src/mmx_sse_decs.h" "*/src/spandsp/*")
  file(GLOB_RECURSE files RELATIVE "${fresh}" "${fresh}/*")
  list(SORT files)
  set(manifest "")
  foreach(file IN LISTS files)
    file(SHA256 "${fresh}/${file}" hash)
    string(APPEND manifest "${hash}  ${file}\n")
  endforeach()
  set(list_file "${spandsp_dir}/source.sha256")
  file(CONFIGURE OUTPUT "${list_file}" CONTENT "${manifest}" @ONLY)
  set(tree "${spandsp_dir}/source")
  if(NOT EXISTS "${tree}")
    file(RENAME "${fresh}" "${tree}")
  else()
    file(REMOVE_RECURSE "${fresh}")
  endif()
  set(check "${CMAKE_COMMAND}" "-DTREE=${tree}" "-DLIST=${list_file}"
    -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/spandsp-source-check.cmake")
  execute_process(COMMAND ${check} ERROR_VARIABLE why RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    message(FATAL_ERROR "${why}")
  endif()
  add_custom_target(spandsp_source_check COMMAND ${check} VERBATIM)

  # What autoconf would have found: the C library has the float math
  # functions that floating_fudge.h otherwise defines itself.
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
  if(WIN32)
    file(CONFIGURE OUTPUT "${spandsp_dir}/config/static-prelude.h"
      CONTENT "#include <_mingw.h>\n#undef _M_IX86\n#undef _M_X64\n#undef _M_AMD64\n" @ONLY)
  endif()
endfunction()

if(WIN32 OR LULLWATCH_FUZZ)
  spandsp_gsm0610_from_source(spandsp_gsm0610)
  add_library(spandsp::gsm0610 ALIAS spandsp_gsm0610)
else()
  find_path(SPANDSP_INCLUDE_DIR spandsp/gsm0610.h REQUIRED)
  find_library(SPANDSP_LIBRARY spandsp REQUIRED)
  add_library(spandsp::gsm0610 UNKNOWN IMPORTED GLOBAL)
  set_target_properties(spandsp::gsm0610 PROPERTIES
    IMPORTED_LOCATION "${SPANDSP_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${SPANDSP_INCLUDE_DIR}")
endif()
