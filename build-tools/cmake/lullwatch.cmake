# What every library project of this tree shares: the target it builds for,
# where the deliverables land, warnings, sanitizers, JNI headers, and every
# helper that makes a target (below "Target helpers"): jni_library() for a
# deliverable, the libraries of the tree and their parts, tests, fuzzing
# harnesses and the stand-ins a program runs against.
include_guard(GLOBAL)

get_filename_component(LULLWATCH_ROOT "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)

if(NOT LULLWATCH_TARGET)
  if(WIN32)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      set(LULLWATCH_TARGET windows-x86)
    else()
      set(LULLWATCH_TARGET windows-x64)
    endif()
  else()
    set(LULLWATCH_TARGET linux-x64)
  endif()
endif()
# The project's version, written once: the VERSION file at the top of the tree.
file(STRINGS "${LULLWATCH_ROOT}/VERSION" LULLWATCH_VERSION LIMIT_COUNT 1)
if(NOT LULLWATCH_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "VERSION must hold one MAJOR.MINOR.PATCH line, not '${LULLWATCH_VERSION}'")
endif()
string(REGEX MATCH "^[0-9]+" LULLWATCH_VERSION_MAJOR "${LULLWATCH_VERSION}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${LULLWATCH_ROOT}/VERSION")
# A library project configured on its own is still built optimised.
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

# The sanitizer build is a test build: its libraries stay out of dist/, as
# do those of a toolchain file that names a place of its own.
if(LULLWATCH_SANITIZE)
  set(LULLWATCH_DIST_DIR "${CMAKE_BINARY_DIR}/dist")
elseif(NOT LULLWATCH_DIST_DIR)
  set(LULLWATCH_DIST_DIR "${LULLWATCH_ROOT}/dist/${LULLWATCH_TARGET}")
endif()

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
add_compile_options(-Wall -Wextra)
if(LULLWATCH_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
# The fuzzing build (clang): every unit carries libFuzzer's coverage; only
# the harnesses link its driver (lullwatch_fuzzer below).
if(LULLWATCH_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(WIN32)
  # A user's machine has no mingw runtime DLLs: libgcc, libstdc++ and
  # winpthread go into each binary (the deliverables need none of the last two).
  add_link_options(-static -static-libgcc -static-libstdc++)
  include(${CMAKE_CURRENT_LIST_DIR}/windows-deliverable.cmake)
endif()

# JNI headers: the installed JDK's jni.h and jawt.h everywhere; its
# machine-dependent part on Linux, our own for Windows; and the painters'
# scoped holders (holders/).
if(NOT LULLWATCH_JDK_HOME)
  find_program(LULLWATCH_JAVAC javac REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  get_filename_component(javac_real "${LULLWATCH_JAVAC}" REALPATH)
  get_filename_component(LULLWATCH_JDK_HOME "${javac_real}/../.." ABSOLUTE)
  set(LULLWATCH_JDK_HOME "${LULLWATCH_JDK_HOME}" CACHE PATH "JDK whose jni.h and jawt.h are used")
endif()
set(LULLWATCH_JNI_INCLUDE_DIRS "${LULLWATCH_JDK_HOME}/include" "${LULLWATCH_ROOT}/holders")
if(WIN32)
  list(APPEND LULLWATCH_JNI_INCLUDE_DIRS "${LULLWATCH_ROOT}/standins/jni-win32")
else()
  list(APPEND LULLWATCH_JNI_INCLUDE_DIRS "${LULLWATCH_JDK_HOME}/include/linux")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/jni-header.cmake)

# The one reader of our .def files (the PE check and the check against the
# Java declarations get their lists from it): the first name of each line
# under EXPORTS (`Exported = Internal@N` for our libraries), as a library
# written for 32-bit Windows exports it. A third argument receives the
# internal names, in the same order (the exported name where a line has none).
function(lullwatch_def_names def out_var)
  file(STRINGS "${def}" lines)
  set(names "")
  set(internal_names "")
  set(in_exports FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*EXPORTS")
      set(in_exports TRUE)
    elseif(in_exports AND line MATCHES "^[ \t]*([^ \t;=]+)([ \t]*=[ \t]*([^ \t;]+))?")
      list(APPEND names "${CMAKE_MATCH_1}")
      if(CMAKE_MATCH_3)
        list(APPEND internal_names "${CMAKE_MATCH_3}")
      else()
        list(APPEND internal_names "${CMAKE_MATCH_1}")
      endif()
    endif()
  endforeach()
  set(${out_var} "${names}" PARENT_SCOPE)
  if(ARGC GREATER 2)
    set(${ARGV2} "${internal_names}" PARENT_SCOPE)
  endif()
endfunction()

# The same names as the other targets export them: without the standard-call
# decoration (leading underscore, trailing @N).
function(lullwatch_bare_names def out_var)
  lullwatch_def_names("${def}" names)
  list(TRANSFORM names REPLACE "^_?([A-Za-z0-9_]+)(@[0-9]+)?$" "\\1")
  set(${out_var} "${names}" PARENT_SCOPE)
endfunction()

# lullwatch_target_def(<def> <out_var>): the .def to link on this target. The
# .def files are written for 32-bit Windows; the 64-bit DLLs export the same
# names without the standard-call decoration.
function(lullwatch_target_def def out_var)
  if(LULLWATCH_TARGET STREQUAL "windows-x86")
    set(${out_var} "${def}" PARENT_SCOPE)
    return()
  endif()
  get_filename_component(name "${def}" NAME_WE)
  lullwatch_bare_names("${def}" names)
  list(JOIN names "\n" body)
  set(target_def "${CMAKE_CURRENT_BINARY_DIR}/${name}-${LULLWATCH_TARGET}.def")
  file(GENERATE OUTPUT "${target_def}" CONTENT "EXPORTS\n${body}\n")
  set(${out_var} "${target_def}" PARENT_SCOPE)
endfunction()

# Target helpers (and, in jni-header.cmake, lullwatch_jni_header and
# lullwatch_jni_contract, which jni_library uses).

# jni_library(<name> JAVA_CLASS <class> DEF <file.def> [PLAIN_EXPORTS]
#             SOURCES <src>... [DESCRIPTION <text>] [SIZE_GOAL <bytes>]
#             [SHIP_NOTE <text>] [OUTPUT_DIRECTORY <dir>]
#             [ALLOW_IMPORTS <dll>...] [REQUIRE_IMPORTS <dll>:<symbol>...]
#             [EXACT_IMPORTS <dll>...])
# Builds the shared library into dist/<target>/ (a build only for tests into
# OUTPUT_DIRECTORY), its sources compiled against the JNI header of the Java
# class and its .def checked against the class's natives (jni-header.cmake).
# On Windows it is built for shipping (windows-deliverable.cmake; DESCRIPTION,
# the library's job, goes into its VERSIONINFO) and its PE check registered:
# the machine, exactly the .def's exports, imports only from system DLLs (and
# ALLOW_IMPORTS), REQUIRE_IMPORTS bound at load time, from each of
# EXACT_IMPORTS nothing but its REQUIRE_IMPORTS, and what
# windows-deliverable.cmake promises. A Windows DLL built into dist/ ships:
# it is recorded for the release (lullwatch_ships), with SIZE_GOAL, the most
# its stripped windows-x86 build may weigh, and SHIP_NOTE, what the archive's
# README tells an integrator about shipping it.
function(jni_library name)
  cmake_parse_arguments(ARG "PLAIN_EXPORTS" "DEF;JAVA_CLASS;DESCRIPTION;SIZE_GOAL;SHIP_NOTE;OUTPUT_DIRECTORY" "SOURCES;ALLOW_IMPORTS;REQUIRE_IMPORTS;EXACT_IMPORTS" ${ARGN})
  get_filename_component(def "${ARG_DEF}" ABSOLUTE)
  set(output_dir "${LULLWATCH_DIST_DIR}")
  if(ARG_OUTPUT_DIRECTORY)
    set(output_dir "${ARG_OUTPUT_DIRECTORY}")
  endif()
  add_library(${name} SHARED ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${LULLWATCH_JNI_INCLUDE_DIRS})
  if(ARG_PLAIN_EXPORTS)
    set(plain PLAIN_EXPORTS)
  endif()
  lullwatch_jni_contract(${name} CLASS ${ARG_JAVA_CLASS} DEF "${def}" ${plain})
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY "${output_dir}"
    RUNTIME_OUTPUT_DIRECTORY "${output_dir}"
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden)
  foreach(config IN ITEMS DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
    set_target_properties(${name} PROPERTIES
      LIBRARY_OUTPUT_DIRECTORY_${config} "${output_dir}"
      RUNTIME_OUTPUT_DIRECTORY_${config} "${output_dir}")
  endforeach()

  if(NOT ARG_OUTPUT_DIRECTORY)
    lullwatch_into_dist(${name})
  endif()

  if(WIN32)
    set_target_properties(${name} PROPERTIES PREFIX "")
    lullwatch_target_def("${def}" target_def)
    target_sources(${name} PRIVATE "${target_def}")
    lullwatch_windows_deliverable(${name} DESCRIPTION "${ARG_DESCRIPTION}")
    if(NOT ARG_OUTPUT_DIRECTORY)
      if(NOT ARG_SIZE_GOAL)
        message(FATAL_ERROR "jni_library(${name}): a Windows deliverable needs its SIZE_GOAL")
      endif()
      lullwatch_ships("$<TARGET_FILE_NAME:${name}>" BUILT_BY ${name} JAVA_CLASS ${ARG_JAVA_CLASS}
        DESCRIPTION "${ARG_DESCRIPTION}" SIZE_GOAL ${ARG_SIZE_GOAL} NOTE "${ARG_SHIP_NOTE}"
        ALLOW_IMPORTS ${ARG_ALLOW_IMPORTS})
    endif()
  else()
    lullwatch_bare_names("${def}" names)
    list(JOIN names ";\n    " body)
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}.map")
    file(GENERATE OUTPUT "${script}" CONTENT "{\n  global:\n    ${body};\n  local: *;\n};\n")
    target_link_options(${name} PRIVATE "-Wl,--version-script=${script}")
    # clang leaves the sanitizer runtime to the program that loads a library.
    if(NOT LULLWATCH_FUZZ)
      target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS "${script}")
  endif()

  if(BUILD_TESTING AND WIN32)
    # By path: CTest would run an executable target through the emulator.
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    if(LULLWATCH_TARGET STREQUAL "windows-x86")
      set(machine i386)
      lullwatch_def_names("${def}" names)
    else()
      # The 64-bit names, ours and the runtime's, are undecorated.
      set(machine x86-64)
      lullwatch_bare_names("${def}" names)
      list(TRANSFORM ARG_REQUIRE_IMPORTS REPLACE ":_?([A-Za-z0-9_]+)@[0-9]+$" ":\\1")
    endif()
    list(JOIN names "\n" body)
    set(exports "${CMAKE_CURRENT_BINARY_DIR}/${name}-exports.txt")
    file(GENERATE OUTPUT "${exports}" CONTENT "${body}\n")
    get_target_property(debug_file ${name} LULLWATCH_DEBUG_FILE)
    set(args --objdump ${LULLWATCH_OBJDUMP} --machine ${machine} --exports "${exports}"
      --windows-version ${LULLWATCH_WINDOWS_VERSION} --version ${LULLWATCH_VERSION} --debug-file "${debug_file}")
    foreach(dll IN LISTS ARG_ALLOW_IMPORTS)
      list(APPEND args --allow "${dll}")
    endforeach()
    foreach(req IN LISTS ARG_REQUIRE_IMPORTS)
      list(APPEND args --require "${req}")
    endforeach()
    foreach(dll IN LISTS ARG_EXACT_IMPORTS)
      list(APPEND args --exact-imports "${dll}")
    endforeach()
    add_test(NAME ${name}.pe-structure
      COMMAND "${Python3_EXECUTABLE}" "${LULLWATCH_ROOT}/build-tools/internal/pe-check.py" ${args} "$<TARGET_FILE:${name}>")
    set_tests_properties(${name}.pe-structure PROPERTIES LABELS "structure")
  endif()
endfunction()

# lullwatch_ships(<file> JAVA_CLASS <class> DESCRIPTION <text> [SIZE_GOAL <bytes>]
#                 [NOTE <text>] [ALLOW_IMPORTS <dll>...] [TARGET <target>]
#                 [BUILT_BY <cmake target>])
# Records that dist/<target>/<file> ships, for build-tools/release.sh and its
# check: dist/ships/<target>/<file>.txt (beside LULLWATCH_DIST_DIR), one
# "key=value" a line. ALLOW_IMPORTS are the DLLs beside Windows' own that
# the file may import. The target is the build's own unless given. It also
# says what makes the file, so that it can be built again on its own
# (build-tools/internal/rebuild-elsewhere.sh): the preset, which names this
# build's folder, and BUILT_BY, the CMake target (without one, the whole
# preset is built).
function(lullwatch_ships file)
  cmake_parse_arguments(ARG "" "JAVA_CLASS;DESCRIPTION;SIZE_GOAL;NOTE;TARGET;BUILT_BY" "ALLOW_IMPORTS" ${ARGN})
  if(NOT ARG_TARGET)
    set(ARG_TARGET ${LULLWATCH_TARGET})
  endif()
  get_filename_component(preset "${CMAKE_BINARY_DIR}" NAME)
  set(record "file=${file}\nclass=${ARG_JAVA_CLASS}\ndescription=${ARG_DESCRIPTION}\npreset=${preset}\n")
  if(ARG_BUILT_BY)
    string(APPEND record "built-by=${ARG_BUILT_BY}\n")
  endif()
  if(ARG_SIZE_GOAL)
    string(APPEND record "size-goal=${ARG_SIZE_GOAL}\n")
  endif()
  if(ARG_NOTE)
    string(APPEND record "note=${ARG_NOTE}\n")
  endif()
  if(ARG_ALLOW_IMPORTS)
    list(JOIN ARG_ALLOW_IMPORTS " " allowed)
    string(APPEND record "allow-imports=${allowed}\n")
  endif()
  get_filename_component(dist_root "${LULLWATCH_DIST_DIR}" DIRECTORY)
  file(GENERATE OUTPUT "${dist_root}/ships/${ARG_TARGET}/${file}.txt" CONTENT "${record}")
endfunction()

# lullwatch_into_dist(<target>): records that <target> builds a library into
# dist/ (LULLWATCH_DIST_DIR), for the target deliverables-and-demos below.
function(lullwatch_into_dist target)
  set_property(GLOBAL APPEND PROPERTY LULLWATCH_DIST_TARGETS ${target})
endfunction()

# lullwatch_deliverables_and_demos(): the target deliverables-and-demos, what
# build-tools/build.sh builds: every library this tree builds into dist/
# (lullwatch_into_dist) and every library's demo target, <library>.demo,
# where the tree has one; none of the tests, benchmarks or soak programs.
function(lullwatch_deliverables_and_demos)
  add_custom_target(deliverables-and-demos)
  get_property(targets GLOBAL PROPERTY LULLWATCH_DIST_TARGETS)
  lullwatch_libraries(libraries)
  foreach(library IN LISTS libraries)
    if(TARGET ${library}.demo)
      list(APPEND targets ${library}.demo)
    endif()
  endforeach()
  if(targets)
    add_dependencies(deliverables-and-demos ${targets})
  endif()
endfunction()

# lullwatch_libraries(<out_var>): the libraries of this tree, found rather
# than listed: every folder jni/<name>/ with a CMakeLists.txt, which builds
# the deliverable <name> (the name the JVM's loadLibrary takes).
function(lullwatch_libraries out_var)
  file(GLOB found RELATIVE "${LULLWATCH_ROOT}/jni" "${LULLWATCH_ROOT}/jni/*/CMakeLists.txt")
  list(TRANSFORM found REPLACE "/CMakeLists.txt$" "")
  list(SORT found)
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

# lullwatch_add_library_parts(<part>): adds jni/<name>/<part>/ for every
# library that has one. The parts, each a folder of the library:
#   drivers  its natives for the programs below (tests, fuzz, soak, bench, demo)
#   tests    CTest tests             fuzz   libFuzzer harnesses
#   bench    benchmark programs      soak   soak programs
#   demo     what the library's demo runs, as the target <library>.demo
#   mac-cross  the Mac build of a macOS deliverable, run here (macos-x64)
# A part folder's run.sh, where there is one, is what build-tools/<part>.sh
# runs for the library.
function(lullwatch_add_library_parts part)
  lullwatch_libraries(libraries)
  foreach(library IN LISTS libraries)
    if(EXISTS "${LULLWATCH_ROOT}/jni/${library}/${part}/CMakeLists.txt")
      add_subdirectory("${LULLWATCH_ROOT}/jni/${library}/${part}" "${CMAKE_BINARY_DIR}/${library}/${part}")
    endif()
  endforeach()
endfunction()

# lullwatch_natives(<library> CLASS <java.class> [SOURCES <src>...])
# The drivers of <library>'s natives table (test-support/natives.h), declared
# in the calling drivers/ folder, in two targets that differ only in how the
# table is filled:
#   <library>_natives_linked  from the library's own code, which the program
#                             compiles or links
#   <library>_natives_dll     by name from the built DLL that the environment
#                             variable <LIBRARY>_DLL names (Windows)
# SOURCES: driver code built on the table, compiled into each.
function(lullwatch_natives library)
  cmake_parse_arguments(ARG "" "CLASS" "SOURCES" ${ARGN})
  set(modes linked)
  if(WIN32)
    list(APPEND modes dll)
  endif()
  string(TOUPPER "${library}_DLL" variable)
  foreach(mode IN LISTS modes)
    set(target ${library}_natives_${mode})
    if(ARG_SOURCES)
      add_library(${target} OBJECT ${ARG_SOURCES})
      set(scope PUBLIC)
    else()
      add_library(${target} INTERFACE)
      set(scope INTERFACE)
    endif()
    target_include_directories(${target} ${scope} "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${target} ${scope} test_support jni-header.${ARG_CLASS})
    if(mode STREQUAL "dll")
      target_compile_definitions(${target} ${scope} "LULLWATCH_NATIVES_DLL=\"${variable}\"")
    endif()
  endforeach()
endfunction()

# lullwatch_test(<name> SOURCES <src>... [LIBRARIES <lib>...] [ARGS <arg>...]
#                [ENVIRONMENT <VAR=value>...])
# A GoogleTest program with the test support library. On windows-x64 and
# windows-arm64 it runs under Wine (the toolchain's emulator) in the build
# tree's prefix; on windows-x86 in the x86 guest (testing.cmake), with the
# variables of its ENVIRONMENT; on Linux it is a native test.
function(lullwatch_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;ARGS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE test_support GTest::gtest_main ${ARG_LIBRARIES})
  add_test(NAME ${name} COMMAND ${name} ${ARG_ARGS})
  if(LULLWATCH_WINE_FIXTURE)
    set_tests_properties(${name} PROPERTIES LABELS ${LULLWATCH_WINE_FIXTURE} FIXTURES_REQUIRED ${LULLWATCH_WINE_FIXTURE}
      ENVIRONMENT "WINEPREFIX=${LULLWATCH_WINE_PREFIX};WINE_RUN_STOP=0;${ARG_ENVIRONMENT}")
  elseif(LULLWATCH_TARGET STREQUAL "windows-x86")
    set(names "")
    foreach(variable IN LISTS ARG_ENVIRONMENT)
      string(REGEX MATCH "^[^=]+" variable "${variable}")
      list(APPEND names "${variable}")
    endforeach()
    list(JOIN names ":" names)
    set_tests_properties(${name} PROPERTIES LABELS x86-guest FIXTURES_REQUIRED x86-guest
      ENVIRONMENT "LULLWATCH_GUEST_CTL=${LULLWATCH_GUEST_CTL};LULLWATCH_GUEST_ENV=${names};${ARG_ENVIRONMENT}")
  else()
    set_tests_properties(${name} PROPERTIES LABELS native ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
endfunction()

# lullwatch_java_tests(<jar> SOURCES <file.java>...): a jar of JUnit 5 test
# classes, compiled against the host classes (linux-x64).
function(lullwatch_java_tests jar)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  add_jar(${jar} SOURCES ${ARG_SOURCES}
    INCLUDE_JARS lullwatch-host ${JUNIT_API} ${JUNIT_PARAMS} ${OPENTEST4J} ${APIGUARDIAN}
    OUTPUT_DIR "${CMAKE_BINARY_DIR}/java")
endfunction()

# lullwatch_junit_test(<name> JAR <jar> CLASSES <class>... [JVM_ARGS <arg>...])
# JUnit 5 on the real JVM (linux-x64), the classes taken from <jar>
# (lullwatch_java_tests), with -Xcheck:jni and the built libraries on
# java.library.path; the JUnit jars come from testing.cmake.
function(lullwatch_junit_test name)
  cmake_parse_arguments(ARG "" "JAR" "CLASSES;JVM_ARGS" ${ARGN})
  get_target_property(tests_jar ${ARG_JAR} JAR_FILE)
  set(select "")
  foreach(class IN LISTS ARG_CLASSES)
    list(APPEND select --select-class "${class}")
  endforeach()
  add_test(NAME ${name}
    COMMAND "${Java_JAVA_EXECUTABLE}" -Xcheck:jni "-Djava.library.path=${LULLWATCH_DIST_DIR}" ${ARG_JVM_ARGS}
            -jar "${JUNIT_CONSOLE}" --disable-banner --disable-ansi-colors --fail-if-no-tests --details=tree
            --class-path "${LULLWATCH_HOST_JAR}:${tests_jar}" ${select})
  # -Xcheck:jni reports misuse as warnings and carries on: any such line fails the test.
  set_tests_properties(${name} PROPERTIES LABELS jvm
    FAIL_REGULAR_EXPRESSION "WARNING in native method|FATAL ERROR in native method|WARNING: JNI")
endfunction()

# lullwatch_fuzzer(<name> SOURCES <src>... [LIBRARIES <lib>...] [SEEDS <seeds>])
# A libFuzzer harness with the test support library, run by CTest for
# LULLWATCH_FUZZ_SECONDS. The seed corpus is jni/<library>/fuzz/corpus/<name>/
# beside the harness (corpus/<seeds>/ when given, for harnesses that share one); new inputs go to a working corpus in the build tree,
# findings to <build>/<library>/fuzz/findings/.
function(lullwatch_fuzzer name)
  cmake_parse_arguments(ARG "" "SEEDS" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT ARG_SEEDS)
    set(ARG_SEEDS ${name})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE test_support ${ARG_LIBRARIES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(seeds "${CMAKE_CURRENT_SOURCE_DIR}/corpus/${ARG_SEEDS}")
  set(work "${CMAKE_CURRENT_BINARY_DIR}/corpus/${name}")
  set(findings "${CMAKE_CURRENT_BINARY_DIR}/findings/")
  file(MAKE_DIRECTORY "${work}" "${findings}")
  add_test(NAME fuzz.${name}
    COMMAND ${name} -max_total_time=${LULLWATCH_FUZZ_SECONDS} -print_final_stats=1
            -artifact_prefix=${findings} "${work}" "${seeds}")
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz)
endfunction()

# use_test_jawt(<target>): <target> links the test jawt.dll
# (standins/jawt-win32/), which is copied beside it, so that the loader finds
# it there both for the program and for the library DLL the program loads.
function(use_test_jawt target)
  target_link_libraries(${target} PRIVATE jawt_test)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:jawt_test>" "$<TARGET_FILE_DIR:${target}>")
endfunction()

# use_macos_standins(<target>): builds <target>'s Objective-C++ against the
# stand-ins of standins/macos/. Their headers go first, so that <jawt_md.h> is
# the Mac's rather than the JDK's Linux one. g++ links, as for every other
# program and library here: under the sanitizers that brings in the one
# runtime the whole process uses, GCC's, which clang's instrumentation calls
# as well.
function(use_macos_standins target)
  target_include_directories(${target} BEFORE PRIVATE "${LULLWATCH_ROOT}/standins/macos/include")
  target_link_libraries(${target} PRIVATE macos_frameworks)
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE CXX OBJCXX_STANDARD 17 OBJCXX_STANDARD_REQUIRED ON)
endfunction()
