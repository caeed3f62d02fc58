# What the tests of every library share: GoogleTest, the Wine prefix, the x86
# guest and JUnit. Labels say where a test runs:
#   native     a program on this machine (also run under the sanitizers)
#   jvm        JUnit on a real JVM, with -Xcheck:jni: this machine's, or on
#              windows-x64 each pinned Windows JVM under Wine
#              (build-tools/runners/windows-jvm.sh)
#   wine       a windows-x64 program under 64-bit Wine
#   wine-arm64 a windows-arm64 program under Debian's arm64 Wine, through
#              qemu-user (build-tools/runners/windows-arm64.sh)
#   x86-guest  a windows-x86 program under 32-bit Wine in the emulated x86
#              guest (build-tools/runners/windows-x86.sh), one boot for all
#              of them
#   structure  the PE check of a Windows deliverable (windows-x86, windows-x64
#              and windows-arm64); on linux-x64 the checks of the pages
#              against the tree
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

# Each Windows target runs its test programs through its runner, the
# toolchain's emulator (build-tools/runners/, whose README.md says how each
# runs): `RUNNER --up` and `RUNNER --down` are the set-up and clean-up of its
# fixture, `RUNNER [NAME=VALUE]... PROGRAM [ARG...]` runs one program
# (lullwatch_test). LULLWATCH_RUNNER_FIXTURE names the fixture and the label,
# LULLWATCH_RUNNER_ENV is where the runner keeps its state: the build tree's
# Wine prefix, or the x86 guest's control folder and what it shares beyond
# the tree (the build tree, and dist/ when it is elsewhere).
if(LULLWATCH_TARGET MATCHES "^windows-(x64|arm64)$")
  if(LULLWATCH_TARGET STREQUAL "windows-x64")
    set(LULLWATCH_RUNNER_FIXTURE wine)
  else()
    set(LULLWATCH_RUNNER_FIXTURE wine-arm64)
  endif()
  set(up ${LULLWATCH_RUNNER_FIXTURE}.prefix-up)
  set(down ${LULLWATCH_RUNNER_FIXTURE}.prefix-down)
  set(LULLWATCH_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix")
  set(LULLWATCH_RUNNER_ENV "WINEPREFIX=${LULLWATCH_WINE_PREFIX}" WINE_RUN_STOP=0)
  set(up_properties TIMEOUT 1800)
elseif(LULLWATCH_TARGET STREQUAL "windows-x86")
  set(LULLWATCH_RUNNER_FIXTURE x86-guest)
  set(up x86-guest.up)
  set(down x86-guest.down)
  set(LULLWATCH_RUNNER_ENV "LULLWATCH_GUEST_CTL=${CMAKE_BINARY_DIR}/x86-guest"
    "LULLWATCH_GUEST_SHARES=${CMAKE_BINARY_DIR}:${LULLWATCH_DIST_DIR}")
  # The boot runs alone: a TCG guest starved of host CPUs boots slowly.
  set(up_properties TIMEOUT 3600 RUN_SERIAL ON)
endif()
# lullwatch_runner_fixture(<fixture> <runner> <up test> <down test> <label>
#                          ENVIRONMENT <NAME=VALUE>... [UP_PROPERTIES <property>...]):
# the fixture of a runner, its set-up and clean-up tests `RUNNER --up` and
# `RUNNER --down`, with the runner's state in ENVIRONMENT.
function(lullwatch_runner_fixture fixture runner up down label)
  cmake_parse_arguments(ARG "" "" "ENVIRONMENT;UP_PROPERTIES" ${ARGN})
  add_test(NAME ${up} COMMAND "${runner}" --up)
  add_test(NAME ${down} COMMAND "${runner}" --down)
  set_tests_properties(${up} PROPERTIES FIXTURES_SETUP ${fixture} ${ARG_UP_PROPERTIES})
  set_tests_properties(${down} PROPERTIES FIXTURES_CLEANUP ${fixture})
  set_tests_properties(${up} ${down} PROPERTIES LABELS ${label} ENVIRONMENT "${ARG_ENVIRONMENT}")
endfunction()
if(LULLWATCH_RUNNER_FIXTURE)
  lullwatch_runner_fixture(${LULLWATCH_RUNNER_FIXTURE} ${CMAKE_CROSSCOMPILING_EMULATOR} ${up} ${down}
    ${LULLWATCH_RUNNER_FIXTURE} ENVIRONMENT ${LULLWATCH_RUNNER_ENV} UP_PROPERTIES ${up_properties})
endif()

# The pinned Zig that builds the arm64 programs, in the machine's shared cache.
if(LULLWATCH_ZIG)
  add_test(NAME zig.cache COMMAND "${LULLWATCH_ROOT}/build-tools/toolchains/zig_cache_test.sh")
  set_tests_properties(zig.cache PROPERTIES LABELS build SKIP_RETURN_CODE 77)
  # The C runtime Zig built into its cache, checked before a DLL's link takes it.
  add_test(NAME zig.crt-cache COMMAND "${LULLWATCH_ROOT}/build-tools/toolchains/zig_crt_cache_test.sh"
    "${LULLWATCH_ZIG_TOOLS}/settings.sh")
  set_tests_properties(zig.crt-cache PROPERTIES LABELS build)
endif()

# The caches of systems built from Debian's packages (the arm64 Wine root,
# the x86 guest's image); apt on a state of its own, which runs none of the
# machine's hooks; and nothing registered with the kernel for every foreign
# binary.
if(LULLWATCH_TARGET STREQUAL "linux-x64")
  add_test(NAME tree.cache-prune COMMAND "${LULLWATCH_ROOT}/build-tools/internal/cache_prune_test.sh")
  add_test(NAME tree.no-binfmt COMMAND "${LULLWATCH_ROOT}/build-tools/internal/binfmt_test.sh")
  add_test(NAME tree.private-apt COMMAND "${LULLWATCH_ROOT}/build-tools/internal/private_apt_test.sh")
  set_tests_properties(tree.cache-prune tree.no-binfmt tree.private-apt PROPERTIES LABELS build)
  set_tests_properties(tree.private-apt PROPERTIES SKIP_RETURN_CODE 77)
endif()

# Real Windows JVMs (build-tools/jvm/jdk.pin), fetched by the first configure
# and run under Wine by their runner, LULLWATCH_JVM_RUNNER, in a Wine prefix
# of their own on an X server of their own: the fixture windows-jvm, whose
# --up starts Debian's Xvfb and the prefix's server. A prefix shared with the
# programs that run without a display would not do: Wine's desktop takes the
# display of the program that starts it, and one started without a display
# leaves every window after it without a graphics driver ("couldn't create
# component peer"). LULLWATCH_JVM_ENV is where the runner keeps its state.
# LULLWATCH_WINDOWS_JDKS: the pinned names (windows-25, ...); the runtime of
# each in LULLWATCH_JDK_<name>.
if(LULLWATCH_TARGET STREQUAL "windows-x64")
  execute_process(COMMAND "${LULLWATCH_ROOT}/build-tools/jvm/fetch-jdk.sh" --names OUTPUT_VARIABLE names COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "windows-[^\n]+" LULLWATCH_WINDOWS_JDKS "${names}")
  foreach(jdk IN LISTS LULLWATCH_WINDOWS_JDKS)
    lullwatch_pinned_jdk(${jdk} LULLWATCH_JDK_${jdk})
  endforeach()
  set(LULLWATCH_JVM_RUNNER "${LULLWATCH_ROOT}/build-tools/runners/windows-jvm.sh")
  set(LULLWATCH_JVM_ENV "WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix-jvm" WINE_RUN_STOP=0
    "LULLWATCH_XVFB=${CMAKE_BINARY_DIR}/xvfb")
  lullwatch_runner_fixture(windows-jvm ${LULLWATCH_JVM_RUNNER} windows-jvm.up windows-jvm.down jvm
    ENVIRONMENT ${LULLWATCH_JVM_ENV} UP_PROPERTIES TIMEOUT 600)
  # Each runtime is checked against its wheel again before its java.exe runs
  # a test; and the cache of the runtimes, with its fetch, is tested.
  foreach(jdk IN LISTS LULLWATCH_WINDOWS_JDKS)
    add_test(NAME windows-jvm.check-${jdk} COMMAND "${LULLWATCH_ROOT}/build-tools/jvm/fetch-jdk.sh" ${jdk})
    set_tests_properties(windows-jvm.check-${jdk} PROPERTIES FIXTURES_SETUP windows-jvm LABELS jvm)
  endforeach()
  add_test(NAME jdk.cache COMMAND "${LULLWATCH_ROOT}/build-tools/jvm/jdk_cache_test.sh")
  set_tests_properties(jdk.cache PROPERTIES LABELS build SKIP_RETURN_CODE 77)
  # What every Windows JVM of a JUnit test runs with, before the library path.
  set(LULLWATCH_WINDOWS_JVM_ARGS -Xcheck:jni --enable-native-access=ALL-UNNAMED -Dsun.java2d.d3d=false
    -Dsun.java2d.uiScale=1)
endif()

# JUnit 5 on the real JVM, with the built libraries on java.library.path
# (lullwatch_junit_test).
if(LULLWATCH_JVM)
  # This machine's jars, also where a cross toolchain confines find_file.
  set(find_mode "${CMAKE_FIND_ROOT_PATH_MODE_INCLUDE}")
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE NEVER)
  find_jar(JUNIT_API junit-jupiter-api PATHS /usr/share/java REQUIRED)
  find_jar(JUNIT_PARAMS junit-jupiter-params PATHS /usr/share/java REQUIRED)
  find_jar(JUNIT_CONSOLE junit-platform-console-standalone PATHS /usr/share/java REQUIRED)
  find_jar(OPENTEST4J opentest4j PATHS /usr/share/java)
  find_jar(APIGUARDIAN apiguardian-api PATHS /usr/share/java)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE "${find_mode}")
  # The console launcher as every JUnit test runs it, before its class path
  # and classes: nothing is printed until every test has ended.
  set(LULLWATCH_JUNIT -jar "${JUNIT_CONSOLE}" --disable-banner --disable-ansi-colors --fail-if-no-tests
    --details=tree)
endif()

# The Windows JVM runner's own tests (build-tools/runners/tests/): its output
# filter; a JVM that halts half way, run as the JUnit tests run, on the
# first pinned JDK, must fail and not be run again; its fixture's X server
# and servers belong to one run, and nothing of them outlives it.
if(LULLWATCH_TARGET STREQUAL "windows-x64")
  set(tests "${LULLWATCH_ROOT}/build-tools/runners/tests")
  add_test(NAME windows-jvm.output-filter COMMAND "${tests}/jvm-output_test.sh")
  set_tests_properties(windows-jvm.output-filter PROPERTIES LABELS build)
  add_jar(windows-jvm.test.halts-once SOURCES "${tests}/HaltsOnceTest.java"
    INCLUDE_JARS ${JUNIT_API} ${APIGUARDIAN} OUTPUT_DIR "${CMAKE_BINARY_DIR}/java")
  get_target_property(jar windows-jvm.test.halts-once JAR_FILE)
  list(GET LULLWATCH_WINDOWS_JDKS 0 jdk)
  add_test(NAME windows-jvm.halt-half-way-fails
    COMMAND "${tests}/halts-once_test.sh" "${LULLWATCH_JVM_RUNNER}" "${LULLWATCH_JDK_${jdk}}/bin/java.exe"
            ${LULLWATCH_WINDOWS_JVM_ARGS} -XX:-PrintWarnings ${LULLWATCH_JUNIT} --class-path "${jar}"
            --select-class com.lullwatch.runners.HaltsOnceTest)
  set_tests_properties(windows-jvm.halt-half-way-fails PROPERTIES LABELS jvm FIXTURES_REQUIRED windows-jvm
    ENVIRONMENT "${LULLWATCH_JVM_ENV}")
  add_test(NAME windows-jvm.fixture
    COMMAND "${tests}/fixture_test.sh" "${CMAKE_BINARY_DIR}/windows-jvm.fixture" "${LULLWATCH_JVM_RUNNER}")
  set_tests_properties(windows-jvm.fixture PROPERTIES LABELS jvm TIMEOUT 600)
endif()

# The pages agree with the tree (build-tools/internal/page-checks.py): every
# repository path the tree's own files name exists, build-tools/settings.md's
# table names every setting the tree reads, every test the pages cite exists,
# README.md's table of libraries has one row for each folder of jni/, its
# "Which file for which JVM" has loader/platforms.tsv's table of JVMs and
# names the folders the release needs, and the libraries' pages show their
# Java declarations as host-java/src/ has them.
if(LULLWATCH_TARGET STREQUAL "linux-x64")
  foreach(check IN ITEMS paths-exist:paths settings-documented:settings cited-tests-exist:cited-tests
                         libraries-listed:libraries platforms-listed:platforms
                         declarations-copied:declarations)
    string(REPLACE ":" ";" check "${check}")
    list(GET check 0 name)
    list(GET check 1 command)
    add_test(NAME tree.${name} COMMAND Python3::Interpreter "${LULLWATCH_ROOT}/build-tools/internal/page-checks.py" ${command} "${LULLWATCH_ROOT}")
    set_tests_properties(tree.${name} PROPERTIES LABELS structure)
  endforeach()
  # A preset of one's own that inherits one of CMakePresets.json builds its
  # target; a target or ON word that no preset builds stops the configure; a
  # test preset that runs no test fails.
  add_test(NAME tree.presets COMMAND "${LULLWATCH_ROOT}/build-tools/internal/presets_test.sh" "${LULLWATCH_ROOT}")
  # The release needs every folder the presets mark for it.
  add_test(NAME tree.release-folders
    COMMAND "${LULLWATCH_ROOT}/build-tools/internal/release_folders_test.sh" "${LULLWATCH_ROOT}")
  # The rebuild elsewhere's comparison: the bytes decide, diffoscope says where.
  add_test(NAME tree.rebuild-compare COMMAND "${LULLWATCH_ROOT}/build-tools/internal/rebuild_compare_test.sh")
  set_tests_properties(tree.presets tree.release-folders tree.rebuild-compare PROPERTIES LABELS build)
endif()
