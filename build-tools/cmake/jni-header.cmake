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
#                        [PLAIN_EXPORTS] [NATIVES <method>...]) compiles
# <target> against the class's header and checks at build time, before
# <target> is built, that the lines under the .def's EXPORTS are exactly
# those that the class's natives give (NATIVES: those methods only, where
# another library has the class's others), one a native: with PLAIN_EXPORTS
# the JNI name, without it the 32-bit Windows standard-call name, _Name@N,
# each followed by the 32-bit symbol Name@N, N derived from the Java
# declaration (check-jni-exports.cmake). The target write-def.<def's name>
# writes those lines into the .def; a .def that is not there yet is started
# at configure time, with no exports, so that the build can write them.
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
  cmake_parse_arguments(ARG "PLAIN_EXPORTS" "CLASS;DEF" "NATIVES" ${ARGN})
  get_filename_component(def "${ARG_DEF}" ABSOLUTE)
  get_filename_component(library "${def}" NAME_WE)
  lullwatch_jni_header(${ARG_CLASS})
  target_link_libraries(${target} PRIVATE jni-header.${ARG_CLASS})
  get_target_property(header jni-header.${ARG_CLASS} LULLWATCH_JNI_HEADER)
  set(script "${LULLWATCH_ROOT}/build-tools/cmake/check-jni-exports.cmake")
  list(JOIN ARG_NATIVES "," natives)
  set(write_command "cmake --build ${CMAKE_BINARY_DIR} --target write-def.${library}")
  set(args "-DDEF=${def}" "-DPLAIN=${ARG_PLAIN_EXPORTS}" "-DNATIVES=${natives}" "-DWRITE_COMMAND=${write_command}")
  if(NOT EXISTS "${def}")
    execute_process(COMMAND "${CMAKE_COMMAND}" ${args} -DWRITE=ON -P "${script}" COMMAND_ERROR_IS_FATAL ANY)
    message(STATUS "${library}: started ${def}; `${write_command}` writes its exports")
  endif()
  if(NOT TARGET write-def.${library})
    add_custom_target(write-def.${library}
      COMMAND "${CMAKE_COMMAND}" "-DHEADER=${header}" ${args} -DWRITE=ON -P "${script}"
      DEPENDS jni-header.${ARG_CLASS}-javac
      COMMENT "Writing the exports of ${def} from ${ARG_CLASS}"
      VERBATIM)
  endif()
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}.exports-checked")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" "-DHEADER=${header}" ${args} -P "${script}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
    DEPENDS "${header}" "${def}" "${script}" jni-header.${ARG_CLASS}-javac
    COMMENT "Checking the exports of ${target} against ${ARG_CLASS}"
    VERBATIM)
  add_custom_target(${target}-exports-checked DEPENDS "${stamp}")
  add_dependencies(${target} ${target}-exports-checked)
endfunction()
