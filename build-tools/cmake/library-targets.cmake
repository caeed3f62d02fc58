# The words a library's CMakeLists.txt is written in: one helper for each kind
# of target, so that jni/<library>/CMakeLists.txt names every target of the
# library and the presets it builds on.
#
#   jni_library          the deliverable, <library>
#   lullwatch_natives    its natives as a table for the programs below,
#                        <library>.natives.linked and <library>.natives.dll
#   lullwatch_objects    code that several programs share (fakes, the harness)
#   lullwatch_test       a CTest test: a GoogleTest program, or a command
#   lullwatch_fuzzer     a libFuzzer harness, which CTest runs for a while
#   lullwatch_program    a benchmark, soak or demo program, or a library of one
#   lullwatch_java_program, lullwatch_junit_test   the same on the real JVM
#   lullwatch_subdirectory   a folder whose CMakeLists.txt builds more
#
# Names follow one rule: <library>.<kind>[.<name>], kind one of natives,
# fake, test, fuzz, bench, soak, demo; the deliverable is <library>.
#
# ON <preset>... says where a target builds: the targets of the presets of
# CMakePresets.json (LULLWATCH_TARGETS, lullwatch.cmake), `windows` standing
# for every Windows one; a word that is neither stops the configure. On any
# other preset the helper makes nothing. All but jni_library build only in
# this tree's own build (CMakeLists.txt at the top): a library configured on
# its own, as on a Mac, builds its deliverable alone.
include_guard(GLOBAL)

# lullwatch_on_targets(<out_var> <preset>...): the targets those words name
# (`windows`: every windows-* target).
function(lullwatch_on_targets out_var)
  set(presets "")
  foreach(word IN LISTS ARGN)
    if(word STREQUAL "windows")
      set(windows ${LULLWATCH_TARGETS})
      list(FILTER windows INCLUDE REGEX "^windows-")
      list(APPEND presets ${windows})
    elseif(word IN_LIST LULLWATCH_TARGETS)
      list(APPEND presets ${word})
    else()
      list(JOIN LULLWATCH_TARGETS " " known)
      message(FATAL_ERROR "ON ${word}: no preset of CMakePresets.json builds '${word}'; "
        "ON takes windows and the targets: ${known}")
    endif()
  endforeach()
  set(${out_var} ${presets} PARENT_SCOPE)
endfunction()

# lullwatch_on(<out_var> <preset>...): whether this build's target is among
# them (`windows`: any windows-* target).
function(lullwatch_on out_var)
  lullwatch_on_targets(presets ${ARGN})
  if(LULLWATCH_TARGET IN_LIST presets)
    set(${out_var} TRUE PARENT_SCOPE)
  else()
    set(${out_var} FALSE PARENT_SCOPE)
  endif()
endfunction()

# lullwatch_builds_on(<out_var> <name> <presets>): the same for a target beside
# the deliverable, which also needs the tree's own build.
function(lullwatch_builds_on out_var name)
  if(NOT ARGN)
    message(FATAL_ERROR "${name}: say where it builds (ON <preset>...)")
  endif()
  lullwatch_on(builds ${ARGN})
  if(NOT LULLWATCH_TREE)
    set(builds FALSE)
  endif()
  set(${out_var} ${builds} PARENT_SCOPE)
endfunction()

# jni_library(<name> ON <preset>... JAVA_CLASS <class> DEF <file.def>
#             [PLAIN_EXPORTS] [NATIVES <method>...] SOURCES <src>... [LIBRARIES <lib>...]
#             [DESCRIPTION <text>] [SIZE_GOAL <bytes>] [SHIP_NOTE <text>]
#             [OUTPUT_DIRECTORY <dir>] [ALLOW_IMPORTS <dll>...]
#             [REQUIRE_IMPORTS <dll>:<symbol>...] [EXACT_IMPORTS <dll>...])
# Builds the shared library into dist/<target>/ (a build only for tests into
# OUTPUT_DIRECTORY), its sources compiled against the JNI header of the Java
# class and its .def checked against the class's natives, or the NATIVES
# methods of it (jni-header.cmake: write-def.<library> writes the .def's
# exports), linked with LIBRARIES and the .def's exports in the form this
# target's linker takes (exports.cmake).
# On Windows it is built for the release (windows-deliverable.cmake; DESCRIPTION,
# the library's job, goes into its VERSIONINFO) and its PE check registered,
# the test <name>.test.pe-structure: the machine, exactly the .def's exports,
# imports only from Windows' own DLLs (pe-check.py names them) and
# ALLOW_IMPORTS, REQUIRE_IMPORTS bound at load time, from each of
# EXACT_IMPORTS nothing but its REQUIRE_IMPORTS, and what
# windows-deliverable.cmake promises. A Windows DLL built into dist/ goes
# into the release: it is recorded for it (lullwatch_release_file), with
# SIZE_GOAL, the most its stripped DLL may weigh on every Windows target, and
# SHIP_NOTE, what the archive's
# README tells an integrator about shipping it.
function(jni_library name)
  cmake_parse_arguments(ARG "PLAIN_EXPORTS" "DEF;JAVA_CLASS;DESCRIPTION;SIZE_GOAL;SHIP_NOTE;OUTPUT_DIRECTORY"
    "ON;SOURCES;LIBRARIES;ALLOW_IMPORTS;REQUIRE_IMPORTS;EXACT_IMPORTS;NATIVES" ${ARGN})
  if(NOT ARG_ON)
    message(FATAL_ERROR "jni_library(${name}): say where it builds (ON <preset>...)")
  endif()
  if(NOT ARG_OUTPUT_DIRECTORY)
    # Each target's deliverable lands in dist/<target>/.
    lullwatch_on_targets(folders ${ARG_ON})
    lullwatch_deliverable(${name} FOLDERS ${folders})
  endif()
  lullwatch_on(builds ${ARG_ON})
  if(NOT builds)
    return()
  endif()
  get_filename_component(def "${ARG_DEF}" ABSOLUTE)
  set(output_dir "${LULLWATCH_DIST_DIR}")
  if(ARG_OUTPUT_DIRECTORY)
    set(output_dir "${ARG_OUTPUT_DIRECTORY}")
  endif()
  add_library(${name} SHARED ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${LULLWATCH_JNI_INCLUDE_DIRS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
  if(ARG_PLAIN_EXPORTS)
    set(plain PLAIN_EXPORTS)
  endif()
  if(ARG_NATIVES)
    set(natives NATIVES ${ARG_NATIVES})
  endif()
  lullwatch_jni_contract(${name} CLASS ${ARG_JAVA_CLASS} DEF "${def}" ${plain} ${natives})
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
    lullwatch_export_file("${def}" LINK target_def)
    target_sources(${name} PRIVATE "${target_def}")
    lullwatch_windows_deliverable(${name} DESCRIPTION "${ARG_DESCRIPTION}")
    get_target_property(debug_file ${name} LULLWATCH_DEBUG_FILE)
    if(NOT ARG_OUTPUT_DIRECTORY)
      if(NOT ARG_SIZE_GOAL)
        message(FATAL_ERROR "jni_library(${name}): a Windows deliverable needs its SIZE_GOAL")
      endif()
      get_filename_component(debug_name "${debug_file}" NAME)
      lullwatch_release_file("$<TARGET_FILE_NAME:${name}>" BUILT_BY ${name} JAVA_CLASS ${ARG_JAVA_CLASS}
        DESCRIPTION "${ARG_DESCRIPTION}" SIZE_GOAL ${ARG_SIZE_GOAL} NOTE "${ARG_SHIP_NOTE}"
        ALLOW_IMPORTS ${ARG_ALLOW_IMPORTS} DEBUG ${debug_name}
        MACHINE_ROOTS "${LULLWATCH_MACHINE_ROOTS}")
    endif()
  else()
    lullwatch_export_file("${def}" LINK script)
    target_link_options(${name} PRIVATE "-Wl,--version-script=${script}")
    # clang leaves the sanitizer runtime to the program that loads a library.
    if(NOT LULLWATCH_FUZZ)
      target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS "${script}")
  endif()

  if(BUILD_TESTING AND WIN32 AND LULLWATCH_TREE)
    lullwatch_export_file("${def}" NAMES exports)
    set(args --target ${LULLWATCH_TARGET} --exports "${exports}"
      --windows-version ${LULLWATCH_WINDOWS_VERSION} --version ${LULLWATCH_VERSION} --debug-file "${debug_file}"
      --machine-roots "${LULLWATCH_MACHINE_ROOTS}")
    foreach(dll IN LISTS ARG_ALLOW_IMPORTS)
      list(APPEND args --allow "${dll}")
    endforeach()
    # A required import is written as 32-bit Windows spells it, as the .def
    # that makes its import library has it.
    foreach(req IN LISTS ARG_REQUIRE_IMPORTS)
      string(REGEX MATCH "^([^:]+):(.+)$" _ "${req}")
      lullwatch_export_symbols(symbol "${CMAKE_MATCH_2}")
      list(APPEND args --require "${CMAKE_MATCH_1}:${symbol}")
    endforeach()
    foreach(dll IN LISTS ARG_EXACT_IMPORTS)
      list(APPEND args --exact-imports "${dll}")
    endforeach()
    # Run as itself, on the Python its first line names (that of Debian's
    # pefile); by path, as CTest would run an executable target through the emulator.
    set(pe_check "${LULLWATCH_ROOT}/build-tools/internal/pe-check.py")
    add_test(NAME ${name}.test.pe-structure COMMAND "${pe_check}" ${args} "$<TARGET_FILE:${name}>")
    # The same check sees each change of a copy that it promises to see.
    add_test(NAME ${name}.test.pe-check-catches-a-change
      COMMAND "${pe_check}" ${args} --self-test "$<TARGET_FILE:${name}>")
    set_tests_properties(${name}.test.pe-structure ${name}.test.pe-check-catches-a-change PROPERTIES LABELS "structure")
  endif()
endfunction()

# lullwatch_deliverable(<library> FOLDERS <folder>...): records, whatever
# this build's target, that <library>'s deliverable lands in dist/<folder>/
# for each of them, as the file that folder's platform names it
# (lullwatch_library_file): the global property LULLWATCH_DELIVERABLES,
# "<folder>|<file>" each, which the natives loader's list of files is made
# from (loader/CMakeLists.txt).
function(lullwatch_deliverable library)
  cmake_parse_arguments(ARG "" "" "FOLDERS" ${ARGN})
  foreach(folder IN LISTS ARG_FOLDERS)
    lullwatch_library_file(${library} ${folder} file)
    set_property(GLOBAL APPEND PROPERTY LULLWATCH_DELIVERABLES "${folder}|${file}")
  endforeach()
endfunction()

# lullwatch_library_file(<library> <folder> <out_var>): the file name of
# <library> in dist/<folder>/, as the platform's System.mapLibraryName gives it.
function(lullwatch_library_file library folder out_var)
  if(folder MATCHES "^windows-")
    set(${out_var} "${library}.dll" PARENT_SCOPE)
  elseif(folder MATCHES "^macos-")
    set(${out_var} "lib${library}.dylib" PARENT_SCOPE)
  else()
    set(${out_var} "lib${library}.so" PARENT_SCOPE)
  endif()
endfunction()

# lullwatch_dll_variable(<library> <out_var>): the environment variable that
# gives a Windows test program the path of <library>'s built DLL,
# <LIBRARY>_DLL: what <library>.natives.dll reads, and what lullwatch_test
# passes to the runner.
function(lullwatch_dll_variable library out_var)
  string(TOUPPER "${library}_DLL" variable)
  set(${out_var} ${variable} PARENT_SCOPE)
endfunction()

# lullwatch_natives(<library> ON <preset>... CLASS <java.class> [SOURCES <src>...])
# <library>'s natives table (test-support/natives.h; its header is
# jni/<library>/harness/<library>_natives.h), in two targets that differ only
# in how the table is filled:
#   <library>.natives.linked  from the library's own code, which the program
#                             compiles or links
#   <library>.natives.dll     by name from the built DLL that the environment
#                             variable <LIBRARY>_DLL names (Windows)
# SOURCES: harness code built on the table, compiled into each.
function(lullwatch_natives library)
  cmake_parse_arguments(ARG "" "CLASS" "ON;SOURCES" ${ARGN})
  lullwatch_builds_on(builds ${library}.natives ${ARG_ON})
  if(NOT builds)
    return()
  endif()
  set(modes linked)
  if(WIN32)
    list(APPEND modes dll)
  endif()
  lullwatch_dll_variable(${library} variable)
  foreach(mode IN LISTS modes)
    set(target ${library}.natives.${mode})
    if(ARG_SOURCES)
      add_library(${target} OBJECT ${ARG_SOURCES})
      set(scope PUBLIC)
    else()
      add_library(${target} INTERFACE)
      set(scope INTERFACE)
    endif()
    target_include_directories(${target} ${scope} "${CMAKE_CURRENT_SOURCE_DIR}/harness")
    target_link_libraries(${target} ${scope} test_support jni-header.${ARG_CLASS})
    if(mode STREQUAL "dll")
      target_compile_definitions(${target} ${scope} "LULLWATCH_NATIVES_DLL=\"${variable}\"")
    endif()
  endforeach()
endfunction()

# lullwatch_objects(<name> ON <preset>... SOURCES <src>... [LIBRARIES <lib>...])
# Code that several programs compile in (a fake, harness code, a test
# source several tests share): an object library whose users see the headers
# beside its first source. One of the test kind, <library>.test.<name>, is
# built only with the tests.
function(lullwatch_objects name)
  cmake_parse_arguments(ARG "" "" "ON;SOURCES;LIBRARIES" ${ARGN})
  lullwatch_builds_on(builds ${name} ${ARG_ON})
  if(NOT builds OR (name MATCHES "^[^.]+\\.test\\." AND NOT BUILD_TESTING))
    return()
  endif()
  add_library(${name} OBJECT ${ARG_SOURCES})
  list(GET ARG_SOURCES 0 first)
  get_filename_component(dir "${first}" DIRECTORY)
  target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/${dir}")
  target_link_libraries(${name} PUBLIC test_support ${ARG_LIBRARIES})
endfunction()

# What a program of the helpers below is built with: LIBRARIES; DLL <library>,
# the built deliverable, loaded by the program through <library>.natives.dll
# and built before it; BESIDE <target>..., shared libraries it links whose
# files are copied beside the program, where Windows' loader finds them for
# the program and for the DLL it loads (a fake of a DLL the deliverable
# imports).
function(lullwatch_program_links target)
  cmake_parse_arguments(ARG "" "DLL" "LIBRARIES;BESIDE" ${ARGN})
  target_link_libraries(${target} PRIVATE test_support ${ARG_LIBRARIES} ${ARG_BESIDE})
  if(ARG_DLL)
    target_link_libraries(${target} PRIVATE ${ARG_DLL}.natives.dll)
    add_dependencies(${target} ${ARG_DLL})
  endif()
  foreach(beside IN LISTS ARG_BESIDE)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:${beside}>" "$<TARGET_FILE_DIR:${target}>")
  endforeach()
endfunction()

# lullwatch_test(<name> ON <preset>... SOURCES <src>... [LIBRARIES <lib>...]
#                [DLL <library>] [BESIDE <target>...] [ARGS <arg>...]
#                [ENVIRONMENT <VAR=value>...])
# lullwatch_test(<name> ON <preset>... COMMAND <command>... [LABELS <label>...]
#                [ENVIRONMENT <VAR=value>...])
# A GoogleTest program with the test support library, run by CTest: on Linux
# natively, with ENVIRONMENT; on a Windows target through its runner, the
# toolchain's emulator (build-tools/runners/README.md), as
# `RUNNER <VAR=value>... PROGRAM <arg>...`, on the runner's fixture
# (testing.cmake): Wine on windows-x64, arm64 Wine on windows-arm64, the x86
# guest on windows-x86. DLL <library> adds <LIBRARY>_DLL=<the built DLL's
# path> to ENVIRONMENT.
# Or, with COMMAND, a test that runs that command on this machine (labels:
# LABELS, default native).
function(lullwatch_test name)
  cmake_parse_arguments(ARG "" "DLL" "ON;SOURCES;LIBRARIES;BESIDE;ARGS;ENVIRONMENT;COMMAND;LABELS" ${ARGN})
  lullwatch_builds_on(builds ${name} ${ARG_ON})
  if(NOT builds OR NOT BUILD_TESTING)
    return()
  endif()
  if(ARG_COMMAND)
    add_test(NAME ${name} COMMAND ${ARG_COMMAND})
    if(NOT ARG_LABELS)
      set(ARG_LABELS native)
    endif()
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "${ARG_ENVIRONMENT}")
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  lullwatch_program_links(${name} DLL "${ARG_DLL}" BESIDE ${ARG_BESIDE}
    LIBRARIES GTest::gtest_main ${ARG_LIBRARIES})
  if(ARG_DLL)
    lullwatch_dll_variable(${ARG_DLL} variable)
    list(APPEND ARG_ENVIRONMENT "${variable}=$<TARGET_FILE:${ARG_DLL}>")
  endif()
  if(LULLWATCH_RUNNER_FIXTURE)
    add_test(NAME ${name} COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} ${ARG_ENVIRONMENT} $<TARGET_FILE:${name}> ${ARG_ARGS})
    set_tests_properties(${name} PROPERTIES LABELS ${LULLWATCH_RUNNER_FIXTURE}
      FIXTURES_REQUIRED ${LULLWATCH_RUNNER_FIXTURE} ENVIRONMENT "${LULLWATCH_RUNNER_ENV}")
  else()
    add_test(NAME ${name} COMMAND ${name} ${ARG_ARGS})
    set_tests_properties(${name} PROPERTIES LABELS native ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
endfunction()

# lullwatch_fuzzer(<name> ON <preset>... SOURCES <src>... [LIBRARIES <lib>...]
#                  [SEEDS <seeds>])
# A libFuzzer harness <library>.fuzz.<harness>, run by CTest under the same
# name for LULLWATCH_FUZZ_SECONDS. The seed corpus is fuzz/corpus/<harness>/
# of the library (corpus/<seeds>/ when given, for harnesses that share one);
# new inputs go to a working corpus in the build tree, findings to
# <build>/<library>/fuzz/findings/.
function(lullwatch_fuzzer name)
  cmake_parse_arguments(ARG "" "SEEDS" "ON;SOURCES;LIBRARIES" ${ARGN})
  lullwatch_builds_on(builds ${name} ${ARG_ON})
  if(NOT builds)
    return()
  endif()
  if(NOT ARG_SEEDS)
    string(REGEX REPLACE "^.*\\.fuzz\\." "" ARG_SEEDS "${name}")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE test_support ${ARG_LIBRARIES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(seeds "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${ARG_SEEDS}")
  if(NOT IS_DIRECTORY "${seeds}")
    message(FATAL_ERROR "${name}: no seed corpus ${seeds}")
  endif()
  set(work "${CMAKE_CURRENT_BINARY_DIR}/fuzz/corpus/${name}")
  set(findings "${CMAKE_CURRENT_BINARY_DIR}/fuzz/findings/")
  file(MAKE_DIRECTORY "${work}" "${findings}")
  add_test(NAME ${name}
    COMMAND ${name} -max_total_time=${LULLWATCH_FUZZ_SECONDS} -print_final_stats=1
            -artifact_prefix=${findings} "${work}" "${seeds}")
  set_tests_properties(${name} PROPERTIES LABELS fuzz)
endfunction()

# lullwatch_program(<name> ON <preset>... [SOURCES <src>...] [SHARED]
#                   [LIBRARIES <lib>...] [DLL <library>] [BESIDE <target>...]
#                   [DEPENDS <target>...])
# A program of a benchmark, soak or demo, <library>.<kind>[.<name>], or with
# SHARED a library one loads; without SOURCES, only what it DEPENDS on; never
# a test. It is added to the target <library>.<kind>, what build-tools/run.sh
# builds before it runs that kind's run script (the program itself when it
# is named so). Nothing of it goes to dist/.
function(lullwatch_program name)
  cmake_parse_arguments(ARG "SHARED" "DLL" "ON;SOURCES;LIBRARIES;BESIDE;DEPENDS" ${ARGN})
  lullwatch_builds_on(builds ${name} ${ARG_ON})
  if(NOT builds)
    return()
  endif()
  if(NOT ARG_SOURCES)
    add_custom_target(${name})
  elseif(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${LULLWATCH_JNI_INCLUDE_DIRS})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
  else()
    add_executable(${name} ${ARG_SOURCES})
    lullwatch_program_links(${name} DLL "${ARG_DLL}" BESIDE ${ARG_BESIDE} LIBRARIES ${ARG_LIBRARIES})
  endif()
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  lullwatch_add_to_kind(${name})
endfunction()

# lullwatch_add_to_kind(<target>): adds <target> to <library>.<kind>, the
# first two words of its name, made here when it is not the target itself.
function(lullwatch_add_to_kind target)
  string(REGEX MATCH "^[^.]+\\.[^.]+" kind "${target}")
  if(kind STREQUAL target)
    return()
  endif()
  if(NOT TARGET ${kind})
    add_custom_target(${kind})
  endif()
  add_dependencies(${kind} ${target})
endfunction()

# lullwatch_java_program(<name> ON <preset>... SOURCES <file.java>... MAIN <class>
#                        [JARS <name>...] [JVM_ARGS <arg>...]
#                        [LIBRARY_PATH <dir>...] [DEPENDS <target>...])
# A Java program on this machine's JVM, <library>.<kind>[.<name>]: a jar of
# SOURCES compiled against the host classes and JARS (of /usr/share/java), and
# <build>/<library>/<name>.args, its whole java command line (java @file)
# with the dist folder and LIBRARY_PATH on java.library.path. Part of
# <library>.<kind>, with what it DEPENDS on.
function(lullwatch_java_program name)
  cmake_parse_arguments(ARG "" "MAIN" "ON;SOURCES;JARS;JVM_ARGS;LIBRARY_PATH;DEPENDS" ${ARGN})
  lullwatch_builds_on(builds ${name} ${ARG_ON})
  if(NOT builds)
    return()
  endif()
  set(jars "")
  foreach(jar IN LISTS ARG_JARS)
    find_jar(jar_${jar} ${jar} PATHS /usr/share/java REQUIRED)
    list(APPEND jars "${jar_${jar}}")
  endforeach()
  add_jar(${name}.jar SOURCES ${ARG_SOURCES} INCLUDE_JARS lullwatch-host ${jars}
    OUTPUT_NAME ${name} OUTPUT_DIR "${CMAKE_BINARY_DIR}/java")
  get_target_property(jar ${name}.jar JAR_FILE)
  set(library_path "${LULLWATCH_DIST_DIR}" ${ARG_LIBRARY_PATH})
  list(JOIN library_path ":" library_path)
  set(class_path "${LULLWATCH_HOST_JAR}" "${jar}" ${jars})
  list(JOIN class_path ":" class_path)
  set(args "")
  foreach(arg IN LISTS ARG_JVM_ARGS)
    string(APPEND args "${arg}\n")
  endforeach()
  file(GENERATE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/${name}.args" CONTENT
    "${args}\"-Djava.library.path=${library_path}\"\n-cp\n\"${class_path}\"\n${ARG_MAIN}\n")
  if(ARG_DEPENDS)
    add_dependencies(${name}.jar ${ARG_DEPENDS})
  endif()
  lullwatch_add_to_kind(${name}.jar)
endfunction()

# lullwatch_junit_test(<name> ON <preset>... SOURCES <file.java>...
#                      CLASSES <class>... [JARS <jar target>...] [JVM_ARGS <arg>...]
#                      [CLASS_PATH <jar>...] [LABELS <label>...]
#                      [ENVIRONMENT <NAME=VALUE>...] [WRAPPER <command>...])
# JUnit 5 on a real JVM: the classes, taken from a jar of SOURCES compiled
# against the host classes and JARS (add_jar targets, also on the class path
# of the run; CLASS_PATH, jars that are on it only), run with -Xcheck:jni and the built libraries on
# java.library.path; the JUnit jars come from testing.cmake. Tests that share
# SOURCES share the jar. On linux-x64 the JVM is this machine's, with
# ENVIRONMENT, started through WRAPPER when given (WRAPPER <arg>... JAVA
# <arg>...); on windows-x64 each pinned Windows JVM runs them under Wine
# (one test <name>.jdk-<N> each), through the JVM runner
# (build-tools/runners/windows-jvm.sh) as `RUNNER <VAR=value>... JAVA.EXE
# <arg>...`, on its fixture windows-jvm. Any -Xcheck:jni warning fails the
# test.
function(lullwatch_junit_test name)
  cmake_parse_arguments(ARG "" "" "ON;SOURCES;CLASSES;JARS;JVM_ARGS;CLASS_PATH;LABELS;ENVIRONMENT;WRAPPER" ${ARGN})
  lullwatch_builds_on(builds ${name} ${ARG_ON})
  if(NOT builds OR NOT BUILD_TESTING)
    return()
  endif()
  string(MD5 key "${ARG_SOURCES}")
  string(SUBSTRING "${key}" 0 8 key)
  string(REGEX MATCH "^[^.]+" library "${name}")
  set(jar ${library}.test.junit-${key})
  if(NOT TARGET ${jar})
    add_jar(${jar} SOURCES ${ARG_SOURCES}
      INCLUDE_JARS lullwatch-host ${ARG_JARS} ${JUNIT_API} ${JUNIT_PARAMS} ${OPENTEST4J} ${APIGUARDIAN}
      OUTPUT_DIR "${CMAKE_BINARY_DIR}/java")
  endif()
  get_target_property(tests_jar ${jar} JAR_FILE)
  set(class_path "${LULLWATCH_HOST_JAR}" "${tests_jar}")
  foreach(extra IN LISTS ARG_JARS)
    get_target_property(extra_jar ${extra} JAR_FILE)
    list(APPEND class_path "${extra_jar}")
  endforeach()
  list(APPEND class_path ${ARG_CLASS_PATH})
  set(select "")
  foreach(class IN LISTS ARG_CLASSES)
    list(APPEND select --select-class "${class}")
  endforeach()
  # -Xcheck:jni reports misuse as warnings and carries on: any such line fails the test.
  set(properties LABELS "jvm;${ARG_LABELS}"
    FAIL_REGULAR_EXPRESSION "WARNING in native method|FATAL ERROR in native method|WARNING: JNI")
  if(LULLWATCH_TARGET STREQUAL "windows-x64")
    list(JOIN class_path "$<SEMICOLON>" windows_class_path)
    foreach(jdk IN LISTS LULLWATCH_WINDOWS_JDKS)
      string(REPLACE "windows-" "jdk-" suffix "${jdk}")
      add_test(NAME ${name}.${suffix}
        COMMAND "${LULLWATCH_JVM_RUNNER}" ${ARG_ENVIRONMENT} "${LULLWATCH_JDK_${jdk}}/bin/java.exe"
                ${LULLWATCH_WINDOWS_JVM_ARGS} "-Djava.library.path=${LULLWATCH_DIST_DIR}" ${ARG_JVM_ARGS}
                ${LULLWATCH_JUNIT} --class-path "${windows_class_path}" ${select})
      set_tests_properties(${name}.${suffix} PROPERTIES ${properties} FIXTURES_REQUIRED windows-jvm
        ENVIRONMENT "${LULLWATCH_JVM_ENV}")
    endforeach()
  else()
    list(JOIN class_path ":" unix_class_path)
    add_test(NAME ${name}
      COMMAND ${ARG_WRAPPER} "${Java_JAVA_EXECUTABLE}" -Xcheck:jni "-Djava.library.path=${LULLWATCH_DIST_DIR}" ${ARG_JVM_ARGS}
              ${LULLWATCH_JUNIT} --class-path "${unix_class_path}" ${select})
    set_tests_properties(${name} PROPERTIES ${properties} ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
endfunction()

# lullwatch_subdirectory(<folder> ON <preset>...): adds the library's
# <folder>/ on those presets, for targets whose build is a story of its own
# (its CMakeLists.txt names the targets it makes).
function(lullwatch_subdirectory folder)
  cmake_parse_arguments(ARG "" "" "ON" ${ARGN})
  lullwatch_builds_on(builds ${folder} ${ARG_ON})
  if(builds)
    add_subdirectory("${folder}")
  endif()
endfunction()

# lullwatch_release_file(<file> JAVA_CLASS <class> DESCRIPTION <text> [SIZE_GOAL <bytes>]
#                        [NOTE <text>] [ALLOW_IMPORTS <dll>...] [TARGET <target>]
#                        [BUILT_BY <cmake target>] [DEBUG <file>] [MACHINE_ROOTS <file>])
# Records that dist/<target>/<file> goes into the release, for build-tools/release.sh and its
# check: dist/release-files/<target>/<file>.txt (beside LULLWATCH_DIST_DIR), one
# "key=value" a line. ALLOW_IMPORTS are the DLLs beside Windows' own that
# the file may import; DEBUG its debug file in dist/debug/<target>/, which
# goes into the release beside it; MACHINE_ROOTS the file naming the folders
# its PDB may not name, for pe-check. The target is
# the build's own unless given. It also
# says what makes the file, so that it can be built again on its own
# (build-tools/internal/rebuild-elsewhere.sh): the preset, which names this
# build's folder, and BUILT_BY, the CMake target (without one, the whole
# preset is built).
function(lullwatch_release_file file)
  cmake_parse_arguments(ARG "" "JAVA_CLASS;DESCRIPTION;SIZE_GOAL;NOTE;TARGET;BUILT_BY;DEBUG;MACHINE_ROOTS"
    "ALLOW_IMPORTS" ${ARGN})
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
  foreach(key IN ITEMS DEBUG MACHINE_ROOTS)
    if(ARG_${key})
      string(TOLOWER "${key}" field)
      string(REPLACE "_" "-" field "${field}")
      string(APPEND record "${field}=${ARG_${key}}\n")
    endif()
  endforeach()
  get_filename_component(dist_root "${LULLWATCH_DIST_DIR}" DIRECTORY)
  file(GENERATE OUTPUT "${dist_root}/release-files/${ARG_TARGET}/${file}.txt" CONTENT "${record}")
endfunction()

# lullwatch_into_dist(<target>): records that <target> builds a library into
# dist/ (LULLWATCH_DIST_DIR), for the target deliverables-and-demos below.
function(lullwatch_into_dist target)
  set_property(GLOBAL APPEND PROPERTY LULLWATCH_DIST_TARGETS ${target})
endfunction()

# lullwatch_deliverables_and_demos(): the target deliverables-and-demos, what
# build-tools/build.sh builds: every library this tree builds into dist/
# (lullwatch_into_dist) and every library's demo, <library>.demo, where the
# tree has one; none of the tests, benchmarks or soak programs.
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
