# How a Windows DLL of ours is built for the release (included by lullwatch.cmake).
#
# A deliverable runs inside the JVM, whose own structured exception handling
# (implicit null checks, stack banging) must see nothing of ours outside a
# call. So it carries no C++ runtime: no exceptions, no RTTI, nothing of
# libstdc++, and winpthread is not even on its link line (a reference to it
# fails the link). The thread model of the mingw toolchain then reaches no
# byte of it: the posix variant the test programs need and the win32 variant
# link the same code. What remains of the runtime is the mingw C start-up and
# the few libgcc helpers the code calls; pe-check proves it on every build.
#
# It says it needs Windows 6.0 (PE OS and subsystem version, and _WIN32_WINNT
# for every unit of the Windows targets, so the headers offer nothing newer),
# or 10.0 on arm64, which Windows runs from 10 on; carries a VERSIONINFO
# resource, and is linked reproducibly: no time stamp, a fixed image base
# (the loader relocates it anyway, it is DYNAMIC_BASE).
# The release file holds no debug sections: they are split off into
# dist/debug/<target>/<name>.dll.debug, which the DLL names in its
# .gnu_debuglink (file name and CRC), so a crash address can be resolved.
# The arm64 DLLs, linked by Zig's lld (build-tools/toolchains/zig-tool.sh),
# carry CodeView instead: dist/debug/<target>/<name>.pdb, which the DLL names
# in its debug directory (file name, GUID and age), as Windows debuggers read.
include_guard(GLOBAL)

if(CMAKE_SYSTEM_PROCESSOR STREQUAL "ARM64")
  set(LULLWATCH_WINDOWS_VERSION 10.0)
else()
  set(LULLWATCH_WINDOWS_VERSION 6.0)
endif()
string(REPLACE "." ";" windows_version_parts "${LULLWATCH_WINDOWS_VERSION}")
list(GET windows_version_parts 0 LULLWATCH_WINDOWS_MAJOR)
list(GET windows_version_parts 1 LULLWATCH_WINDOWS_MINOR)
math(EXPR windows_winnt "(${LULLWATCH_WINDOWS_MAJOR} << 8) | ${LULLWATCH_WINDOWS_MINOR}" OUTPUT_FORMAT HEXADECIMAL)
add_compile_definitions(_WIN32_WINNT=${windows_winnt} WINVER=${windows_winnt})
# Debug information for every unit, its paths under one fixed name for the
# top of the tree (and one for the JDK, lullwatch.cmake), so the split debug files (and through their CRC the DLLs)
# do not depend on where the tree was checked out.
add_compile_options(-g "-ffile-prefix-map=${LULLWATCH_ROOT}=/lullwatch-natives")
string(FIND "${CMAKE_BINARY_DIR}/" "${LULLWATCH_ROOT}/" binary_dir_at)
if(NOT binary_dir_at EQUAL 0)  # a build directory outside the tree
  add_compile_options("-ffile-prefix-map=${CMAKE_BINARY_DIR}=/lullwatch-natives/build/${LULLWATCH_TARGET}")
endif()
enable_language(RC)

# The folders of this machine that a DLL's debug information may not name
# (the prefix maps above, and Zig's and the JDK's, give them fixed names),
# one a line, for pe-check: the tree, the build folder, the cache of pinned
# files, HOME, Zig's lib and the temporary folder, where a compiler may
# leave its objects.
execute_process(COMMAND "${LULLWATCH_ROOT}/build-tools/internal/cache-dir.sh"
  OUTPUT_VARIABLE cache_dir OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(machine_roots "${LULLWATCH_ROOT}" "${CMAKE_BINARY_DIR}" "${cache_dir}" "$ENV{HOME}")
if(LULLWATCH_ZIG)
  get_filename_component(zig_lib "${LULLWATCH_ZIG}/../lib" ABSOLUTE)
  list(APPEND machine_roots "${zig_lib}")
endif()
if(DEFINED ENV{TMPDIR})
  list(APPEND machine_roots "$ENV{TMPDIR}")
else()
  list(APPEND machine_roots /tmp)
endif()
list(JOIN machine_roots "\n" machine_roots)
set(LULLWATCH_MACHINE_ROOTS "${CMAKE_BINARY_DIR}/machine-roots.txt")
file(CONFIGURE OUTPUT "${LULLWATCH_MACHINE_ROOTS}" CONTENT "${machine_roots}\n" @ONLY)

set(LULLWATCH_DEBUG_DIR "${LULLWATCH_ROOT}/dist/debug/${LULLWATCH_TARGET}")

# lullwatch_windows_deliverable(<name> DESCRIPTION <text>)
function(lullwatch_windows_deliverable name)
  cmake_parse_arguments(ARG "" "DESCRIPTION" "" ${ARGN})
  if(NOT ARG_DESCRIPTION)
    message(FATAL_ERROR "${name}: a Windows deliverable needs a DESCRIPTION for its VERSIONINFO")
  endif()
  set(description "${ARG_DESCRIPTION}")
  string(REPLACE "." "," version_commas "${LULLWATCH_VERSION}.0")
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${name}-version.rc")
  configure_file("${LULLWATCH_ROOT}/build-tools/cmake/versioninfo.rc.in" "${rc}" @ONLY)
  target_sources(${name} PRIVATE "${rc}")

  target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)
  # Before anything of a DLL compiles, what it compiles from outside the tree
  # is checked against its pin again: the Windows JDK's headers
  # (fetch-jdk.sh) and on arm64 the unpacked Zig (fetch-zig.sh, about 4 s a
  # build), whose headers and C runtime reach every DLL.
  if(NOT TARGET pinned_source_check)
    set(checks COMMAND "${LULLWATCH_ROOT}/build-tools/jvm/fetch-jdk.sh" ${LULLWATCH_WINDOWS_JDK} >/dev/null)
    if(LULLWATCH_ZIG)
      list(APPEND checks COMMAND "${LULLWATCH_ROOT}/build-tools/toolchains/fetch-zig.sh" >/dev/null)
    endif()
    add_custom_target(pinned_source_check ${checks} COMMENT "Checking the unpacked JDK and toolchain against their pins")
  endif()
  add_dependencies(${name} pinned_source_check)
  set(major ${LULLWATCH_WINDOWS_MAJOR})
  set(minor ${LULLWATCH_WINDOWS_MINOR})
  target_link_options(${name} PRIVATE -no-pthread
    "LINKER:--major-os-version,${major},--minor-os-version,${minor}"
    "LINKER:--major-subsystem-version,${major},--minor-subsystem-version,${minor}")
  if(LULLWATCH_ZIG)
    # Zig passes the subsystem version on only with the subsystem named;
    # zig-tool.sh links without time stamps and writes the PDB beside the DLL.
    target_link_options(${name} PRIVATE "LINKER:--subsystem,windows")
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS
      "${LULLWATCH_ROOT}/build-tools/toolchains/zig-tool.sh" "${LULLWATCH_ROOT}/build-tools/internal/pdb_identity.py")
    set(debug_file "${LULLWATCH_DEBUG_DIR}/${name}.pdb")
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory "${LULLWATCH_DEBUG_DIR}"
      COMMAND ${CMAKE_COMMAND} -E rename "$<TARGET_FILE_DIR:${name}>/${name}.pdb" "${debug_file}"
      COMMENT "Moving the PDB of ${name}.dll to ${LULLWATCH_DEBUG_DIR}"
      VERBATIM)
    set_target_properties(${name} PROPERTIES LULLWATCH_DEBUG_FILE "${debug_file}")
    return()
  endif()
  target_link_options(${name} PRIVATE "LINKER:--no-insert-timestamp,--disable-auto-image-base")

  # objcopy stamps the time into a PE file it writes unless SOURCE_DATE_EPOCH
  # says otherwise; the debug file's CRC goes into the DLL.
  set(debug_file "${LULLWATCH_DEBUG_DIR}/${name}.dll.debug")
  set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${LULLWATCH_DEBUG_DIR}"
    COMMAND ${objcopy} --only-keep-debug "$<TARGET_FILE:${name}>" "${debug_file}"
    COMMAND ${objcopy} --strip-all "--add-gnu-debuglink=${debug_file}" "$<TARGET_FILE:${name}>"
    COMMENT "Splitting the debug information of ${name}.dll off"
    VERBATIM)
  set_target_properties(${name} PROPERTIES LULLWATCH_DEBUG_FILE "${debug_file}")
endfunction()
