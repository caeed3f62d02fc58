# The Java declarations in host-java/src are the one statement of every
# native's signature; what the C++ side depends on is derived from them.
#
# lullwatch_jni_header(<java class>) makes the target jni-header.<java class>:
# linking it runs `javac -h` over the class at build time and puts the JNI
# header it writes (build tree, never committed) on the include path. A source
# that includes that header and defines a native whose types differ from the
# Java declaration does not compile (C++ refuses two C declarations of one
# name with different types).
#
# lullwatch_jni_contract(<target> CLASS <java class> DEF <file.def>
#                        [PLAIN_EXPORTS]) compiles <target> against the
# class's header and checks at build time, before <target> is built, that
# every export of the .def is a native of the class under the name the JVM
# looks up. Without PLAIN_EXPORTS that is the 32-bit Windows standard-call
# name, _Name@N, where N is derived from the Java declaration
# (check-jni-exports.cmake); with it, the plain JNI name. An internal name
# (`Exported = Name@N`) must carry the same N.
include_guard(GLOBAL)

# The JDK that gives jni.h also compiles the declarations.
find_program(LULLWATCH_JAVAC javac PATHS "${LULLWATCH_JDK_HOME}/bin" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)

function(lullwatch_jni_header class)
  set(target jni-header.${class})
  if(TARGET ${target})
    return()
  endif()
  string(REPLACE "." "/" path "${class}")
  string(REPLACE "." "_" header_name "${class}")
  set(java "${LULLWATCH_ROOT}/host-java/src/${path}.java")
  set(dir "${CMAKE_BINARY_DIR}/jni-headers")
  set(header "${dir}/${header_name}.h")
  # javac leaves an unchanged header as it was: the touch keeps the output
  # newer than the declaration, so the step does not run on every build.
  add_custom_command(OUTPUT "${header}"
    COMMAND "${LULLWATCH_JAVAC}" -h "${dir}" -d "${dir}/classes/${header_name}" "${java}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${header}"
    DEPENDS "${java}"
    COMMENT "JNI header of ${class}"
    VERBATIM)
  add_custom_target(${target}-javac DEPENDS "${header}")
  add_library(${target} INTERFACE)
  target_include_directories(${target} INTERFACE "${dir}")
  add_dependencies(${target} ${target}-javac)
  set_property(TARGET ${target} PROPERTY LULLWATCH_JNI_HEADER "${header}")
endfunction()

function(lullwatch_jni_contract target)
  cmake_parse_arguments(ARG "PLAIN_EXPORTS" "CLASS;DEF" "" ${ARGN})
  get_filename_component(def "${ARG_DEF}" ABSOLUTE)
  lullwatch_jni_header(${ARG_CLASS})
  target_link_libraries(${target} PRIVATE jni-header.${ARG_CLASS})
  get_target_property(header jni-header.${ARG_CLASS} LULLWATCH_JNI_HEADER)
  # The names are read here, so an edited .def configures again.
  lullwatch_def_names("${def}" names internal_names)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${def}")
  list(JOIN names "," names)
  list(JOIN internal_names "," internal_names)
  set(script "${LULLWATCH_ROOT}/build-tools/cmake/check-jni-exports.cmake")
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}.exports-checked")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" "-DHEADER=${header}" "-DDEF=${def}" "-DEXPORTS=${names}"
            "-DINTERNAL=${internal_names}" "-DPLAIN=${ARG_PLAIN_EXPORTS}" -P "${script}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
    DEPENDS "${header}" "${def}" "${script}" jni-header.${ARG_CLASS}-javac
    COMMENT "Checking the exports of ${target} against ${ARG_CLASS}"
    VERBATIM)
  add_custom_target(${target}-exports-checked DEPENDS "${stamp}")
  add_dependencies(${target} ${target}-exports-checked)
endfunction()
