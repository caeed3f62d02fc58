# What the tests of every library share: GoogleTest, the Wine prefix, the x86
# guest and JUnit. Labels say where a test runs:
#   native     a program on this machine (also run under the sanitizers)
#   jvm        JUnit on a real JVM, with -Xcheck:jni: this machine's, or on
#              windows-x64 each pinned Windows JVM under Wine (build-tools/jvm)
#   wine       a windows-x64 program under 64-bit Wine
#   wine-arm64 a windows-arm64 program under Debian's arm64 Wine, through
#              qemu-user (build-tools/arm64-wine)
#   x86-guest  a windows-x86 program under 32-bit Wine in the emulated x86
#              guest (build-tools/x86-guest), one boot for all of them
#   structure  the PE check of a Windows deliverable (windows-x86, windows-x64
#              and windows-arm64)
#   build      the build's own tools (the shared caches of what it fetches,
#              the presets)

find_package(Python3 REQUIRED COMPONENTS Interpreter)

if(WIN32)
  # Debian ships GoogleTest's sources; the mingw targets build them (with
  # their own GTest:: aliases).
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/_deps/googletest" EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()

# The 64-bit programs run under Wine, the toolchain's emulator: the
# machine's x64 Wine (build-tools/internal/wine-run.sh), or on windows-arm64
# the arm64 Wine root (build-tools/arm64-wine/run.sh), whose setup builds the
# root on first use. The setup makes the build tree's prefix and starts its
# server; the cleanup stops it. LULLWATCH_WINE_FIXTURE names the fixture and
# the label (lullwatch_test).
if(LULLWATCH_TARGET STREQUAL "windows-x64")
  set(LULLWATCH_WINE_FIXTURE wine)
elseif(LULLWATCH_TARGET STREQUAL "windows-arm64")
  set(LULLWATCH_WINE_FIXTURE wine-arm64)
endif()
if(LULLWATCH_WINE_FIXTURE)
  set(LULLWATCH_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix")
  add_test(NAME ${LULLWATCH_WINE_FIXTURE}.prefix-up COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --init)
  add_test(NAME ${LULLWATCH_WINE_FIXTURE}.prefix-down COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --stop)
  set_tests_properties(${LULLWATCH_WINE_FIXTURE}.prefix-up PROPERTIES FIXTURES_SETUP ${LULLWATCH_WINE_FIXTURE}
    LABELS ${LULLWATCH_WINE_FIXTURE} TIMEOUT 1800 ENVIRONMENT "WINEPREFIX=${LULLWATCH_WINE_PREFIX}")
  set_tests_properties(${LULLWATCH_WINE_FIXTURE}.prefix-down PROPERTIES FIXTURES_CLEANUP ${LULLWATCH_WINE_FIXTURE}
    LABELS ${LULLWATCH_WINE_FIXTURE} ENVIRONMENT "WINEPREFIX=${LULLWATCH_WINE_PREFIX}")
endif()

# The pinned Zig that builds the arm64 programs, in the machine's shared cache.
if(LULLWATCH_ZIG)
  add_test(NAME zig.cache COMMAND "${LULLWATCH_ROOT}/build-tools/toolchains/zig_cache_test.sh")
  set_tests_properties(zig.cache PROPERTIES LABELS build SKIP_RETURN_CODE 77)
endif()

# The caches of systems built from Debian's packages (the arm64 Wine root,
# the x86 guest's image) and what bootstrap.sh installs: nothing registered
# with the kernel for every foreign binary.
if(LULLWATCH_TARGET STREQUAL "linux-x64")
  add_test(NAME tree.cache-prune COMMAND "${LULLWATCH_ROOT}/build-tools/internal/cache_prune_test.sh")
  add_test(NAME tree.no-binfmt COMMAND "${LULLWATCH_ROOT}/build-tools/internal/binfmt_test.sh")
  set_tests_properties(tree.cache-prune tree.no-binfmt PROPERTIES LABELS build)
endif()

# The 32-bit programs run in an emulated x86-64 guest (this machine runs no
# 32-bit code): the setup test boots it, building its image on first use, and
# the toolchain's emulator (build-tools/x86-guest/exec.sh) hands each program
# to it. The guest sees the tree, and a build or dist folder outside it, at
# the same paths.
if(LULLWATCH_TARGET STREQUAL "windows-x86")
  set(LULLWATCH_GUEST_CTL "${CMAKE_BINARY_DIR}/x86-guest")
  set(guest_shares "${LULLWATCH_ROOT}")
  foreach(dir IN ITEMS "${CMAKE_BINARY_DIR}" "${LULLWATCH_DIST_DIR}")
    cmake_path(IS_PREFIX LULLWATCH_ROOT "${dir}" NORMALIZE inside)
    if(NOT inside)
      list(APPEND guest_shares "${dir}")
    endif()
  endforeach()
  set(serve "${LULLWATCH_ROOT}/build-tools/x86-guest/serve.sh")
  add_test(NAME x86-guest.up COMMAND "${serve}" start "${LULLWATCH_GUEST_CTL}" ${guest_shares})
  add_test(NAME x86-guest.down COMMAND "${serve}" stop "${LULLWATCH_GUEST_CTL}")
  # The boot runs alone: a TCG guest starved of host CPUs boots slowly.
  set_tests_properties(x86-guest.up PROPERTIES FIXTURES_SETUP x86-guest LABELS x86-guest TIMEOUT 3600 RUN_SERIAL ON)
  set_tests_properties(x86-guest.down PROPERTIES FIXTURES_CLEANUP x86-guest LABELS x86-guest)
endif()

# Real Windows JVMs (build-tools/jvm/jdk.pin), fetched by the first configure
# and run under Wine on an X server of their own: the fixture xvfb starts
# Debian's Xvfb for the tests that need it, and stops it.
# LULLWATCH_WINDOWS_JDKS: the pinned names (windows-25, ...); the runtime of
# each in LULLWATCH_JDK_<name>.
if(LULLWATCH_TARGET STREQUAL "windows-x64")
  set(jvm "${LULLWATCH_ROOT}/build-tools/jvm")
  execute_process(COMMAND "${jvm}/fetch-jdk.sh" --names OUTPUT_VARIABLE names COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "windows-[^\n]+" LULLWATCH_WINDOWS_JDKS "${names}")
  foreach(jdk IN LISTS LULLWATCH_WINDOWS_JDKS)
    lullwatch_pinned_jdk(${jdk} LULLWATCH_JDK_${jdk})
  endforeach()
  set(LULLWATCH_XVFB "${CMAKE_BINARY_DIR}/xvfb")
  add_test(NAME xvfb.up COMMAND "${jvm}/xvfb.sh" start "${LULLWATCH_XVFB}")
  add_test(NAME xvfb.down COMMAND "${jvm}/xvfb.sh" stop "${LULLWATCH_XVFB}")
  set_tests_properties(xvfb.up PROPERTIES FIXTURES_SETUP xvfb LABELS jvm)
  set_tests_properties(xvfb.down PROPERTIES FIXTURES_CLEANUP xvfb LABELS jvm)
endif()

# JUnit 5 on the real JVM, with the built libraries on java.library.path
# (lullwatch_junit_test).
if(LULLWATCH_TARGET MATCHES "^(linux-x64|windows-x64)$")
  # This machine's jars, also where a cross toolchain confines find_file.
  set(find_mode "${CMAKE_FIND_ROOT_PATH_MODE_INCLUDE}")
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE NEVER)
  find_jar(JUNIT_API junit-jupiter-api PATHS /usr/share/java REQUIRED)
  find_jar(JUNIT_PARAMS junit-jupiter-params PATHS /usr/share/java REQUIRED)
  find_jar(JUNIT_CONSOLE junit-platform-console-standalone PATHS /usr/share/java REQUIRED)
  find_jar(OPENTEST4J opentest4j PATHS /usr/share/java)
  find_jar(APIGUARDIAN apiguardian-api PATHS /usr/share/java)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE "${find_mode}")
endif()

# Every repository path that the tree's own files name exists, and every
# setting the tree reads is in build-tools/README.md's table, and every test the pages
# cite.
if(LULLWATCH_TARGET STREQUAL "linux-x64")
  add_test(NAME tree.paths-exist COMMAND Python3::Interpreter "${LULLWATCH_ROOT}/build-tools/internal/path-check.py" "${LULLWATCH_ROOT}")
  set_tests_properties(tree.paths-exist PROPERTIES LABELS structure)
  add_test(NAME tree.settings-documented COMMAND Python3::Interpreter "${LULLWATCH_ROOT}/build-tools/internal/settings-check.py" "${LULLWATCH_ROOT}")
  set_tests_properties(tree.settings-documented PROPERTIES LABELS structure)
  add_test(NAME tree.cited-tests-exist COMMAND Python3::Interpreter "${LULLWATCH_ROOT}/build-tools/internal/cited-tests-check.py" "${LULLWATCH_ROOT}")
  set_tests_properties(tree.cited-tests-exist PROPERTIES LABELS structure)
  # A preset of one's own that inherits one of CMakePresets.json builds its
  # target; a target or ON word that no preset builds stops the configure; a
  # test preset that runs no test fails.
  add_test(NAME tree.presets COMMAND "${LULLWATCH_ROOT}/build-tools/internal/presets_test.sh" "${LULLWATCH_ROOT}")
  set_tests_properties(tree.presets PROPERTIES LABELS build)
endif()
