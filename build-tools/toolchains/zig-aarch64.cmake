# Windows on Arm: the DLLs for an arm64 JVM, and the test programs, built by
# the pinned Zig (zig.pin; fetch-zig.sh fetches and checks it): its clang
# with mingw-w64's headers and C runtime for aarch64, and its lld. Debian has
# no aarch64 mingw-w64. Every tool runs through zig-tool.sh, by launchers
# this file writes into the build tree (zig-aarch64/), which also holds the
# compiler builtins archive that the DLLs link in place of Zig's whole
# compiler_rt (zig-tool.sh says why).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ARM64)
# Zig builds its runtimes once for each kind of link (Debug, Release,
# stripped): CMake's checks link as the tree does, optimised.
set(CMAKE_TRY_COMPILE_CONFIGURATION Release)

set(zig_arch aarch64)
# The checks CMake compiles in a project of their own reuse what the first
# configure set up, rather than fetch and write it again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LULLWATCH_ZIG LULLWATCH_ZIG_TOOLS)
if(NOT LULLWATCH_ZIG)
  include(${CMAKE_CURRENT_LIST_DIR}/../cmake/fetch.cmake)
  lullwatch_fetch(zig_zig "${CMAKE_CURRENT_LIST_DIR}/fetch-zig.sh")
  lullwatch_fetch(zig_cache "${CMAKE_CURRENT_LIST_DIR}/fetch-zig.sh" --cache-dir)
  set(LULLWATCH_ZIG "${zig_zig}")
  set(LULLWATCH_ZIG_TOOLS "${CMAKE_BINARY_DIR}/zig-${zig_arch}")
  get_filename_component(zig_lib "${LULLWATCH_ZIG}/../lib" ABSOLUTE)

  # What every launcher passes to zig-tool.sh; rewritten only when it changes,
  # so a reconfigure rebuilds nothing.
  set(settings "${LULLWATCH_ZIG_TOOLS}/settings.sh")
  file(CONFIGURE OUTPUT "${settings}" @ONLY CONTENT [[
# zig-tool.sh's settings for this build tree, written by zig-aarch64.cmake.
zig='@LULLWATCH_ZIG@'
zig_lib='@zig_lib@'
zig_cache='@zig_cache@'
zig_target=@zig_arch@-windows-gnu
rc_target=@zig_arch@-w64-mingw32
dlltool_machine=arm64
builtins='@LULLWATCH_ZIG_TOOLS@/builtins.lib'
build_dir='@CMAKE_BINARY_DIR@'
]])
  foreach(tool IN ITEMS cc c++ ar ranlib dlltool windres)
    file(CONFIGURE OUTPUT "${LULLWATCH_ZIG_TOOLS}/${tool}" @ONLY CONTENT [[
#!/bin/sh
exec '@CMAKE_CURRENT_LIST_DIR@/zig-tool.sh' '@settings@' @tool@ "$@"
]])
    file(CHMOD "${LULLWATCH_ZIG_TOOLS}/${tool}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
      GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endforeach()
  execute_process(COMMAND "${CMAKE_CURRENT_LIST_DIR}/zig-tool.sh" "${settings}" builtins
    ERROR_VARIABLE why ERROR_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE built)
  if(NOT built EQUAL 0)
    message(FATAL_ERROR "The compiler builtins for ${zig_arch} did not build:\n${why}")
  endif()
endif()

set(CMAKE_C_COMPILER "${LULLWATCH_ZIG_TOOLS}/cc")
set(CMAKE_CXX_COMPILER "${LULLWATCH_ZIG_TOOLS}/c++")
set(CMAKE_AR "${LULLWATCH_ZIG_TOOLS}/ar")
set(CMAKE_RANLIB "${LULLWATCH_ZIG_TOOLS}/ranlib")
set(CMAKE_RC_COMPILER "${LULLWATCH_ZIG_TOOLS}/windres")
# Import libraries made from a .def (a library's own, for a DLL it imports).
set(LULLWATCH_DLLTOOL "${LULLWATCH_ZIG_TOOLS}/dlltool")
# The test programs run under Debian's arm64 Wine through qemu-user.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../runners/windows-arm64.sh)
# clang records each unit's command line in its CodeView debug information:
# absolute paths, and the temporary object name Zig compiles to.
set(CMAKE_C_FLAGS_INIT -gno-codeview-command-line)
set(CMAKE_CXX_FLAGS_INIT -gno-codeview-command-line)

get_filename_component(zig_libc "${LULLWATCH_ZIG}/../lib/libc" ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH "${zig_libc}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
