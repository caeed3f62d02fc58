# What every library project of this tree shares: the target it builds for,
# where the deliverables land, warnings, sanitizers, JNI headers, and the
# helpers a library's CMakeLists.txt makes its targets with
# (library-targets.cmake) and the forms of its export list (exports.cmake).
include_guard(GLOBAL)

get_filename_component(LULLWATCH_ROOT "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)

# The targets this tree builds for, LULLWATCH_TARGETS: the LULLWATCH_TARGET
# that each configure preset of CMakePresets.json sets, in its order. They are
# written there alone: the `ON` lists of the libraries' CMakeLists.txt name
# them, and a preset of one's own (CMakeUserPresets.json) that inherits one of
# those presets builds the same target. A target that a preset or -D names
# must be one of them; without one, the build's own platform decides (a
# library configured on its own, as on a Mac).
# The preset that builds a target also says, in its vendor object "lullwatch",
# what the target is for (build-tools/internal/presets.py lists the fields,
# which the scripts read); the build reads one of them itself:
# LULLWATCH_PRESET_jvm_<target> is ON where the preset says "jvm": true.
function(lullwatch_preset_targets)
  file(READ "${LULLWATCH_ROOT}/CMakePresets.json" presets)
  string(JSON count LENGTH "${presets}" configurePresets)
  math(EXPR last "${count} - 1")
  set(targets "")
  foreach(index RANGE ${last})
    string(JSON target ERROR_VARIABLE unset GET "${presets}" configurePresets ${index} cacheVariables LULLWATCH_TARGET)
    if(NOT unset)
      list(APPEND targets "${target}")
      string(JSON jvm ERROR_VARIABLE unset GET "${presets}" configurePresets ${index} vendor lullwatch jvm)
      if(NOT unset AND jvm)
        set(LULLWATCH_PRESET_jvm_${target} ON PARENT_SCOPE)
      endif()
    endif()
  endforeach()
  set(given "$CACHE{LULLWATCH_TARGET}")
  if(given AND NOT given IN_LIST targets)
    list(JOIN targets " " known)
    message(FATAL_ERROR "LULLWATCH_TARGET is '${given}', which no configure preset of CMakePresets.json builds; "
      "the targets are: ${known}. A preset of your own that inherits one of those presets builds its target.")
  endif()
  set(LULLWATCH_TARGETS "${targets}" PARENT_SCOPE)
endfunction()
lullwatch_preset_targets()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${LULLWATCH_ROOT}/CMakePresets.json")

if(NOT LULLWATCH_TARGET)
  if(WIN32)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      set(LULLWATCH_TARGET windows-x86)
    elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "ARM64")
      set(LULLWATCH_TARGET windows-arm64)
    else()
      set(LULLWATCH_TARGET windows-x64)
    endif()
  else()
    set(LULLWATCH_TARGET linux-x64)
  endif()
endif()
# Whether a real JVM runs this target's Java tests and programs: this
# machine's on Linux, Windows JVMs under Wine (build-tools/jvm/).
set(LULLWATCH_JVM "${LULLWATCH_PRESET_jvm_${LULLWATCH_TARGET}}")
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

# lullwatch_pinned_jdk(<name> <out_var>): the folder of the Java runtime that
# build-tools/jvm/jdk.pin names <name> (bin/, lib/, include/), fetched into
# the machine's cache by the first configure that asks for it.
include(${CMAKE_CURRENT_LIST_DIR}/fetch.cmake)
function(lullwatch_pinned_jdk name out_var)
  lullwatch_fetch(runtime "${LULLWATCH_ROOT}/build-tools/jvm/fetch-jdk.sh" ${name})
  set(${out_var} "${runtime}" PARENT_SCOPE)
endfunction()

# JNI headers, and the painters' RAII guards (guards/). On Linux the
# installed JDK's jni.h and jawt.h and its machine-dependent part. The JDK is
# chosen, not whatever comes first on PATH or in JAVA_HOME: on Debian it is
# the OpenJDK 17 that bootstrap.sh installs (also where another JDK is
# installed beside it), elsewhere the JDK of the javac on PATH; the build's
# Java programs and tests run on it too, and its javac writes the JNI
# headers for every target.
if(NOT LULLWATCH_JDK_HOME)
  file(GLOB LULLWATCH_JAVAC /usr/lib/jvm/java-17-openjdk-*/bin/javac)
  if(NOT LULLWATCH_JAVAC)
    find_program(LULLWATCH_JAVAC javac REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  endif()
  list(GET LULLWATCH_JAVAC 0 javac)
  get_filename_component(javac_real "${javac}" REALPATH)
  get_filename_component(LULLWATCH_JDK_HOME "${javac_real}/../.." ABSOLUTE)
  set(LULLWATCH_JDK_HOME "${LULLWATCH_JDK_HOME}" CACHE PATH "JDK whose javac and (on Linux) JNI headers are used")
endif()
if(WIN32)
  # Windows: a Windows JDK's own include/ and include/win32/, those of the
  # pinned Temurin 21 runtime: the last JDK with a 32-bit Windows port, whose
  # jni_md.h still makes JNICALL __stdcall, as a 32-bit JVM calls the natives
  # (JDK 24's jni.h makes it empty). Every Windows target takes the same
  # files. The DLLs' debug information holds jni.h's types and the headers'
  # path, which is /jdk there, wherever the cache is.
  set(LULLWATCH_WINDOWS_JDK windows-21)
  lullwatch_pinned_jdk(${LULLWATCH_WINDOWS_JDK} windows_jdk)
  set(LULLWATCH_JNI_INCLUDE_DIRS "${windows_jdk}/include" "${windows_jdk}/include/win32" "${LULLWATCH_ROOT}/guards")
  add_compile_options("-ffile-prefix-map=${windows_jdk}=/jdk")
  # Each DLL's .def names exactly the symbols the JVM looks up; dllexport
  # would add a second, differently decorated name. jni_md.h leaves a
  # JNIEXPORT defined before it as it is.
  add_compile_definitions(JNIEXPORT=)
else()
  set(LULLWATCH_JNI_INCLUDE_DIRS "${LULLWATCH_JDK_HOME}/include" "${LULLWATCH_ROOT}/guards"
    "${LULLWATCH_JDK_HOME}/include/linux")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/jni-header.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/exports.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/library-targets.cmake)
