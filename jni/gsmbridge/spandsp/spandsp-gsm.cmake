# spandsp's GSM 06.10 codec as the target `spandsp::gsm0610`.
#
# Every target compiles spandsp's GSM 06.10 units from the source tarball
# that spandsp.pin names, fetched once per machine into a shared cache
# (fetch-spandsp.sh beside this, which checks it against the pin) and unpacked
# into the build tree: Debian has no mingw spandsp, and the Linux library the
# JVM tests load is then the same codec as the DLLs that ship (the sanitizing
# and fuzzing builds carry their instrumentation into it too). Nothing of
# spandsp is kept in the repository.
include_guard(GLOBAL)

include(${CMAKE_CURRENT_LIST_DIR}/spandsp-source.cmake)

# spandsp_gsm0610_from_source(<target>): a static library of the pinned
# spandsp's GSM 06.10 units, compiled with the flags of the directory that
# asks for it (a caller may replace them). What they compile from is checked
# against the pin at configure time and again before every build of <target>
# (spandsp-source-check.cmake): an edit there is never compiled.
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

# Once per configure: the pinned tarball, the tree unpacked from it
# (<build>/_deps/spandsp/source, unpacked again only for another tarball, so
# that a reconfigure rebuilds nothing), the config headers beside it, and the
# target that checks them all before a build.
function(spandsp_unpack)
  get_property(done GLOBAL PROPERTY spandsp_unpacked)
  if(done)
    return()
  endif()
  set_property(GLOBAL PROPERTY spandsp_unpacked TRUE)
  set(spandsp_dir "${CMAKE_BINARY_DIR}/_deps/spandsp")
  # A new pin configures again, to fetch and unpack its tarball.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/spandsp.pin")
  spandsp_tarball(tarball)
  file(SHA256 "${tarball}" tarball_hash)
  set(unpacked_from "${spandsp_dir}/source.from")
  set(from "")
  if(EXISTS "${unpacked_from}")
    file(READ "${unpacked_from}" from)
  endif()
  if(NOT from STREQUAL tarball_hash OR NOT EXISTS "${spandsp_dir}/source")
    spandsp_extract("${tarball}" "${spandsp_dir}/source")
    file(WRITE "${unpacked_from}" "${tarball_hash}")
  endif()
  if(WIN32)
    set(windows ON)
  else()
    set(windows OFF)
  endif()
  spandsp_write_config("${spandsp_dir}/config" ${windows})

  # The build checks the tarball of this configure's cache, whatever the
  # environment of the build says.
  execute_process(COMMAND "${LULLWATCH_ROOT}/build-tools/internal/cache-dir.sh"
    OUTPUT_VARIABLE cache OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(check "${CMAKE_COMMAND}" "-DSPANDSP=${spandsp_dir}" "-DWINDOWS=${windows}" "-DCACHE=${cache}"
    -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/spandsp-source-check.cmake")
  execute_process(COMMAND ${check} ERROR_VARIABLE why RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    message(FATAL_ERROR "${why}")
  endif()
  add_custom_target(spandsp_source_check COMMAND ${check} VERBATIM)
endfunction()

spandsp_gsm0610_from_source(spandsp_gsm0610)
add_library(spandsp::gsm0610 ALIAS spandsp_gsm0610)
