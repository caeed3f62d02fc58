# What every library project of this tree shares: the target it builds for,
# where the deliverables land, warnings, sanitizers, JNI headers, and
# jni_library(), which makes one JNI library that exports exactly the names of
# its .def file.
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
# the harnesses link its driver (lullwatch_fuzzer in fuzz/).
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
# machine-dependent part on Linux, our own for Windows.
if(NOT LULLWATCH_JDK_HOME)
  find_program(LULLWATCH_JAVAC javac REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  get_filename_component(javac_real "${LULLWATCH_JAVAC}" REALPATH)
  get_filename_component(LULLWATCH_JDK_HOME "${javac_real}/../.." ABSOLUTE)
  set(LULLWATCH_JDK_HOME "${LULLWATCH_JDK_HOME}" CACHE PATH "JDK whose jni.h and jawt.h are used")
endif()
set(LULLWATCH_JNI_INCLUDE_DIRS "${LULLWATCH_JDK_HOME}/include")
if(WIN32)
  list(APPEND LULLWATCH_JNI_INCLUDE_DIRS "${LULLWATCH_ROOT}/standins/jni-win32")
else()
  list(APPEND LULLWATCH_JNI_INCLUDE_DIRS "${LULLWATCH_JDK_HOME}/include/linux")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/jni-header.cmake)

# Export names from a .def file written for 32-bit Windows: the first name
# of each line under EXPORTS (`Exported = Internal@N` for our libraries).
# A third argument receives the internal names, in the same order (the
# exported name where a line has none).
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

# jni_library(<name> JAVA_CLASS <class> DEF <file.def> [PLAIN_EXPORTS]
#             SOURCES <src>... [DESCRIPTION <text>] [OUTPUT_DIRECTORY <dir>]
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
# windows-deliverable.cmake promises.
function(jni_library name)
  cmake_parse_arguments(ARG "PLAIN_EXPORTS" "DEF;JAVA_CLASS;DESCRIPTION;OUTPUT_DIRECTORY" "SOURCES;ALLOW_IMPORTS;REQUIRE_IMPORTS;EXACT_IMPORTS" ${ARGN})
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

  if(WIN32)
    set_target_properties(${name} PROPERTIES PREFIX "")
    if(LULLWATCH_TARGET STREQUAL "windows-x86")
      target_sources(${name} PRIVATE "${def}")
    else()
      lullwatch_bare_names("${def}" names)
      list(JOIN names "\n" body)
      set(target_def "${CMAKE_CURRENT_BINARY_DIR}/${name}-${LULLWATCH_TARGET}.def")
      file(GENERATE OUTPUT "${target_def}" CONTENT "EXPORTS\n${body}\n")
      target_sources(${name} PRIVATE "${target_def}")
      set(def "${target_def}")
    endif()
    lullwatch_windows_deliverable(${name} DESCRIPTION "${ARG_DESCRIPTION}")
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
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    if(LULLWATCH_TARGET STREQUAL "windows-x86")
      set(machine i386)
    else()
      # The 64-bit runtime's imports are as undecorated as our exports.
      set(machine x86-64)
      list(TRANSFORM ARG_REQUIRE_IMPORTS REPLACE ":_?([A-Za-z0-9_]+)@[0-9]+$" ":\\1")
    endif()
    get_target_property(debug_file ${name} LULLWATCH_DEBUG_FILE)
    set(args --objdump ${LULLWATCH_OBJDUMP} --machine ${machine} --def "${def}"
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
      COMMAND Python3::Interpreter "${LULLWATCH_ROOT}/build-tools/pe-check.py" ${args} "$<TARGET_FILE:${name}>")
    set_tests_properties(${name}.pe-structure PROPERTIES LABELS "structure")
  endif()
endfunction()
